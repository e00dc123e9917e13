# Debian package, built with `cpack -G DEB` (see scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelbix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorantic, Inc.")
set(CPACK_PACKAGE_CONTACT "Vorantic, Inc. <support@vorantic.example>")
# A Debian package always installs below /usr, whatever the build's prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary first, before the longer description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quelbix FILE removes from FILE every byte whose value is not in the
machine-wide allowed set, keeping the other bytes in their order.
Started without a file, it opens Quelbiron, an editor of the allowed set
shown as a grid of the 256 byte values.")

# The library scan finds the Qt libraries but not what Qt loads at run time:
# the platform plugins, and a font for the editor's text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUELBIX_BUILD_EDITOR)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core | fonts-liberation")
  # Liberation Mono stands in for the grid's Courier New; xdg-open opens the
  # maker's address; pkexec lets a normal user save the machine-wide set.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils, pkexec")
endif()

include(CPack)
