# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Run by cpack after the packages are built (CPACK_POST_BUILD_SCRIPTS): this
# CMake's DEB generator writes no Multi-Arch field, so the field is added to
# the control file of the command-line package, which is then built again.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  if(NOT name MATCHES "^${CPACK_QUELBIX_CLI_PACKAGE}_.*\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/multi-arch-tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/control" control)
  if(NOT control MATCHES "\nMulti-Arch:")
    string(REGEX REPLACE "\nPackage: ([^\n]*)\n" "\nMulti-Arch: ${CPACK_QUELBIX_CLI_MULTIARCH}\nPackage: \\1\n" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${tree}" "${deb}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
