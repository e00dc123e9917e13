# Installed layout: the program in bindir, the editor it starts in
# libexecdir/quelbix, the man page, and the desktop entry with its icon.
# Nothing goes to the sysconfdir: the settings file is created by the first
# save.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS quelbix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(QUELBIX_BUILD_EDITOR)
  install(TARGETS quelbix-editor RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quelbix)
  install(FILES ${PROJECT_SOURCE_DIR}/data/quelbix.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/quelbix.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Man pages are installed compressed, as Debian and most distributions keep them.
find_program(QUELBIX_GZIP gzip)
if(QUELBIX_GZIP)
  set(quelbix_man_page ${PROJECT_BINARY_DIR}/man/quelbix.1.gz)
  add_custom_command(
    OUTPUT ${quelbix_man_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${QUELBIX_GZIP}
            ${PROJECT_SOURCE_DIR}/docs/quelbix.1 ${quelbix_man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/quelbix.1
    VERBATIM)
  add_custom_target(quelbix_man_page ALL DEPENDS ${quelbix_man_page})
else()
  set(quelbix_man_page ${PROJECT_SOURCE_DIR}/docs/quelbix.1)
endif()
install(FILES ${quelbix_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
