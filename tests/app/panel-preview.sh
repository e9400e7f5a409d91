#!/bin/sh
# Renders every panel once, in Chinese and in English, for the panel picture tests of one
# ctest run (the panels.preview fixture): OUT/zh and OUT/en, each with its log and exit
# status beside it. Without a display it renders nothing: the tests skip and say so.
#   panel-preview.sh OUT PREVIEW_BINARY
out="$1"
preview="$2"
rm -rf "$out"
mkdir -p "$out"
[ -n "$DISPLAY" ] || exit 0
# A client held open so the X server does not reset between the two runs (one started
# while the server resets leaves at once: try again).
hold=
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  for wait in 1 2 3 4 5 6 7 8 9 10; do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdotool sleep 86400 >/dev/null 2>&1 &
  hold=$!
  sleep 0.2
  kill -0 "$hold" 2>/dev/null && break
done
for language in zh en; do
  # The smallest window the game allows.
  ASAN_OPTIONS=detect_leaks=0 "$preview" "$out/$language" "$language" 270x400 >"$out/$language.log" 2>&1
  echo $? >"$out/$language.status"
done
kill "$hold" 2>/dev/null
wait "$hold" 2>/dev/null
exit 0
