# Saving from a normal session: the settings helper beside the editor and the
# polkit action that lets pkexec start it, both in the editor's package.
set(QUELBIX_SETTINGS_HELPER_PATH "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quelbix/quelbix-settings-helper")
set(QUELBIX_POLKIT_POLICY ${PROJECT_BINARY_DIR}/data/example.vorantic.Quelbix.policy)
configure_file(${PROJECT_SOURCE_DIR}/data/example.vorantic.Quelbix.policy.in ${QUELBIX_POLKIT_POLICY} @ONLY)

if(QUELBIX_BUILD_EDITOR)
  install(TARGETS quelbix-settings-helper
          RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quelbix COMPONENT editor)
  install(FILES ${QUELBIX_POLKIT_POLICY}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions COMPONENT editor)
endif()
