# Sourced by the scripts that need a display: starts Xvfb on a free display with the openbox
# window manager, exports DISPLAY, and stops both when the calling script exits.
start_virtual_display() {
  local size="${1:-1280x800x24}" numfile
  numfile=$(mktemp)
  Xvfb -displayfd 5 -screen 0 "$size" -nolisten tcp 5>"$numfile" 2>/dev/null &
  VIRTUAL_XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.05; done
  [ -s "$numfile" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$numfile")"
  rm -f "$numfile"
  unset WAYLAND_DISPLAY
  openbox --sm-disable >/dev/null 2>&1 &
  VIRTUAL_WM_PID=$!
  # The window manager is ready once it has claimed the root window.
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
  trap 'kill "$VIRTUAL_WM_PID" "$VIRTUAL_XVFB_PID" 2>/dev/null || true' EXIT
}
