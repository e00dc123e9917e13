# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Installed layout, in two components (two Debian packages, see packaging.cmake):
#   cli     the program in bindir, its man page, the package documents
#   editor  the editor it starts in libexecdir/quelbix, the desktop entry, the
#           icons and the AppStream metainfo
# Nothing goes to the sysconfdir: the settings file is created by the first
# save. Later install() rules join a package through COMPONENT cli or editor.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS quelbix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
# The shell completions, where each shell looks for a package's.
install(FILES ${PROJECT_SOURCE_DIR}/data/completions/quelbix.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quelbix COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/data/completions/_quelbix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/data/completions/quelbix.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT cli)

if(QUELBIX_BUILD_EDITOR)
  install(TARGETS quelbix-editor RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quelbix COMPONENT editor)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${QUELBIX_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT editor)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${QUELBIX_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT editor)
  foreach(size 16 24 32 48)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${size}/${QUELBIX_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT editor)
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/data/${QUELBIX_APP_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/data/${QUELBIX_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/${QUELBIX_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT editor)
endif()

# The man page, configured with the version, the release date and the
# editor's installed path.
string(REPLACE "-" "\\-" QUELBIX_MAN_EDITOR_PATH "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quelbix/quelbix-editor")
string(REPLACE "-" "\\-" QUELBIX_SETTINGS_HELPER_MAN_PATH "${QUELBIX_SETTINGS_HELPER_PATH}")
configure_file(${PROJECT_SOURCE_DIR}/docs/quelbix.1.in ${PROJECT_BINARY_DIR}/man/quelbix.1 @ONLY)

# Man pages and changelogs are installed compressed, as Debian keeps them.
find_program(QUELBIX_GZIP gzip)
function(quelbix_install_compressed source destination component)
  get_filename_component(name ${source} NAME)
  if(QUELBIX_GZIP)
    set(compressed ${PROJECT_BINARY_DIR}/compressed/${component}/${name}.gz)
    add_custom_command(
      OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed/${component}
      COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${QUELBIX_GZIP} ${source} ${compressed}
      DEPENDS ${source}
      VERBATIM)
    add_custom_target(quelbix_compressed_${component}_${name} ALL DEPENDS ${compressed})
    set(source ${compressed})
  endif()
  install(FILES ${source} DESTINATION ${destination} COMPONENT ${component})
endfunction()
quelbix_install_compressed(${PROJECT_BINARY_DIR}/man/quelbix.1 ${CMAKE_INSTALL_MANDIR}/man1 cli)

# Each package's documents: the DEP-5 copyright and the Debian changelog.
execute_process(COMMAND date -u -R -d "${QUELBIX_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QUELBIX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
set(quelbix_packages cli ${QUELBIX_CLI_PACKAGE})
if(QUELBIX_BUILD_EDITOR)
  list(APPEND quelbix_packages editor ${QUELBIX_EDITOR_PACKAGE})
endif()
while(quelbix_packages)
  list(POP_FRONT quelbix_packages component package)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${doc} COMPONENT ${component})
  quelbix_install_compressed(${PROJECT_BINARY_DIR}/debian/changelog ${doc} ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
  # Run last in the component, after the strip: .comment only names the
  # compilers that built the executables.
  install(CODE "
    file(GLOB executables \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quelbix\"
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/quelbix/*\")
    foreach(executable IN LISTS executables)
      file(READ \${executable} magic LIMIT 4 HEX)
      if(magic STREQUAL 7f454c46)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \${executable})
      endif()
    endforeach()" COMPONENT ${component})
endwhile()
