#!/bin/sh
# Runs one end-to-end module in a network namespace of its own: 127.0.0.1, and with it the page
# server's port that the test build's start page names, belong to that module alone, so modules can
# run side by side. Where namespaces cannot be made (no privilege), the module runs as it is and the
# tests take turns on the one port (CMake's check decides which; see CMakeLists.txt).
if [ "${SHUOLAN_E2E_ISOLATED:-1}" = 1 ]; then
  exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
