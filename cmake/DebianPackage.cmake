# `cpack -G DEB` in the build directory makes shuolan_<version>_<arch>.deb from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shuolan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${SHUOLAN_VENDOR})
set(CPACK_PACKAGE_CONTACT ${SHUOLAN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${SHUOLAN_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION ${SHUOLAN_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${SHUOLAN_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SHUOLAN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SHUOLAN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Library dependencies are computed by dpkg-shlibdeps; these are what it cannot see: the CJK font the
# texts need, WebKit's sandbox helpers, xdg-open for the web-site caption, and the Chinese texts of
# GLib's messages, which GTK's dialogs show (GTK's and WebKitGTK's come with their libraries; the
# C.UTF-8 locale the program may take for messages is built into libc).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, bubblewrap, xdg-dbus-proxy, xdg-utils, libglib2.0-data")

# Directories the package creates get the usual 755, whatever the umask of whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
