# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Two Debian packages from one `cpack -G DEB` run (see scripts/package), one
# per install component:
#   quelbix         (cli)     the command-line program; libc only, and libstdc++
#                             when the C++ runtime is linked dynamically
#   quelbix-editor  (editor)  the Qt editor, its desktop entry, icons, metainfo
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUELBIX_CLI_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${QUELBIX_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${QUELBIX_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
# A Debian package always installs below /usr, whatever the build's prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Each component's description carries its own summary line; a summary equal
# to CPack's placeholder is one CPack does not put before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(QUELBIX_BUILD_EDITOR)
  list(APPEND CPACK_COMPONENTS_ALL editor)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The library scan of each package's executables fills its Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME ${QUELBIX_CLI_PACKAGE})
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "${PROJECT_DESCRIPTION}
quelbix FILE removes from FILE every byte whose value is not in the
machine-wide allowed set, keeping the other bytes in their order. It
works in place, in one pass, and needs no display.
.
quelbix --show, --allow, --deny, --set and --defaults show and change
the allowed set from the shell, and quelbix --check reports the files
that hold bytes it does not allow, without changing them. Quelbiron, in
the package ${QUELBIX_EDITOR_PACKAGE}, edits the set on a desktop.")
# Only suggested: a server install from a repository then pulls nothing
# beyond libc. Desktop users install the editor, which depends on quelbix.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS ${QUELBIX_EDITOR_PACKAGE})
# The command line serves callers of every architecture alike. This CMake's
# DEB generator has no field for it: a script adds it after the build.
# (CPACK_ names reach the script through CPackConfig.cmake.)
set(CPACK_QUELBIX_CLI_PACKAGE ${QUELBIX_CLI_PACKAGE})
set(CPACK_QUELBIX_CLI_MULTIARCH foreign)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/add-multi-arch.cmake)
# Purge removes the settings file the editor saved.
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)

set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME ${QUELBIX_EDITOR_PACKAGE})
set(CPACK_DEBIAN_EDITOR_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_EDITOR_DESCRIPTION
    "editor of the byte values quelbix keeps
Quelbiron shows the machine-wide allowed set of quelbix as a grid of the
256 byte values, green when allowed and red when not. Toggle values, then
save the set, return to the saved one or restore the built-in set of
text characters.")
# Depends on the exact version of quelbix, which starts it.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_EDITOR_DEPENDS cli)
# What Qt loads at run time, which the library scan cannot see: the platform
# plugins, the SVG icon engine for the scalable icon, the icon theme it is in.
set(CPACK_DEBIAN_EDITOR_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, hicolor-icon-theme")
# Native Wayland; Liberation Mono stands in for the grid's Courier New;
# xdg-open opens the maker's address; pkexec lets a user save the machine-wide set.
set(CPACK_DEBIAN_EDITOR_PACKAGE_RECOMMENDS
    "qt6-wayland, fonts-liberation, fonts-dejavu-core, xdg-utils, pkexec")

include(CPack)
