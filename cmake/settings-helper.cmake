# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Saving from a normal session: the settings helper beside the editor and the
# polkit action that lets pkexec start it (configured in app/), both in the
# editor's package.
if(QUELBIX_BUILD_EDITOR)
  install(TARGETS quelbix-settings-helper
          RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quelbix COMPONENT editor)
  install(FILES ${QUELBIX_POLKIT_POLICY}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions COMPONENT editor)
endif()
