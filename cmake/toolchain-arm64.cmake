# Cross-building for arm64 with Debian's cross compilers and the arm64 libraries of Debian's
# multiarch packages (scripts/cross-arm64.sh sets them up in a chroot).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# pkg-config reads the arm64 libraries' files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# The packages' architecture (dpkg --print-architecture would name the build machine's).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
