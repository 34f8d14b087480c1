#!/usr/bin/env bash
# Runs a command on an X server of its own:  private-x.sh SCREEN COMMAND [ARGS...]
# SCREEN is Xvfb's screen geometry and depth, e.g. 640x480x8. Tests that read back the screen
# need it: on the suite's shared server other tests' windows could cover theirs, and it may
# lack the depth a test needs (8 bits with a palette). The server picks a free display
# number itself (-displayfd), so parallel runs never race for one.
set -u
screen=$1; shift
dir=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM INT HUP
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$dir/auth" 3>"$dir/display" 2>"$dir/log" &
xpid=$!
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "private-x.sh: Xvfb did not start" >&2; cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$dir/display")
unset XAUTHORITY
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
xpid=
exit $rc
