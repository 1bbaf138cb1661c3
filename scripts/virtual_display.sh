# Sourced by the screenshot scripts: starts a virtual X display of its own
# (Xvfb, no window manager) and points DISPLAY at it.
#
#   start_virtual_display WORK   WORK: a folder for Xvfb's display number and
#                                log; sets xvfb_pid (stop it when done) and
#                                exports DISPLAY; exits 1 with Xvfb's log when
#                                it does not start.
start_virtual_display() {
  local work="$1"
  # Xvfb picks a free display number itself and writes it out once it is ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
  done
  DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  export DISPLAY
}
