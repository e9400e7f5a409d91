#!/usr/bin/env bash
# Plays the plain windowed game for a long session as a player with hired workers would, and
# says whether the long game holds up: the broken-floors reminder leads to the repairs, no
# panel ever comes over another, and the time-away panel shows only after 5 minutes or more.
#
#   tools/longplay.sh [--minutes N] [--out DIR] [--bin PATH]
#
# Everything runs on its own: a virtual 1280x1024 X server, a skyperch-server on a free
# loopback port, and data and configuration folders in a temporary folder
# (your own save is never touched). The save is first prepared headless (workers hired, half
# an hour left alone, so the tower stands broken); then the plain game is started with no
# flags and driven only with real mouse and key events (xdotool): it presses the start
# button, plays N minutes (default 30), walks the builder with held keys now and then, opens
# the settings, the message list and the quit dialog and waits in them while a reminder may
# fall due, and whenever the reminder shows it presses its "Repair" and repairs through the
# message list. A screenshot is written every 30 s into DIR (default: a new temporary folder).
# After every action the window's pixels are read: each open panel dims the HUD once, so a HUD
# button dimmed twice is a panel over another. The game is then closed through Esc and the
# quit dialog and started again after a faked absence (the stored SessionEnd moved back by 3
# minutes: no panel may show; then by 10 minutes: the away panel must show).
# Prints a one-line verdict and the figures; exit 0 when everything held. A maintainer's tool:
# it needs Xvfb, xdotool, xwd (x11-apps), ImageMagick, sqlite3 and python3; not run by CI.
set -u

minutes=30
out=
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$here/build/release/bin/skyperch
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    -h | --help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "longplay: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
case "$minutes" in '' | *[!0-9]*) echo "longplay: --minutes wants a whole number" >&2; exit 2 ;; esac
[ "$minutes" -ge 2 ] || { echo "longplay: --minutes wants at least 2" >&2; exit 2; }
bin=$(readlink -f "$bin")
server_bin=$(dirname "$bin")/skyperch-server
[ -x "$bin" ] && [ -x "$server_bin" ] || { echo "longplay: no game or server binary beside $bin (build the release preset)" >&2; exit 2; }
for c in Xvfb xdotool xwd convert sqlite3 python3; do
  command -v $c >/dev/null || { echo "longplay: needs $c (Debian: xvfb xdotool x11-apps imagemagick sqlite3 python3)" >&2; exit 2; }
done

T=$(mktemp -d -t skyperch-longplay.XXXXXX)
out=${out:-$T/shots}
mkdir -p "$out" "$T/data" "$T/config/skyperch" "$T/server"
out=$(readlink -f "$out")
export XDG_DATA_HOME=$T/data XDG_CONFIG_HOME=$T/config SDL_AUDIODRIVER=dummy
data=$T/data/skyperch
events=$out/events.log
: >"$events"

xvfb_pid= server_pid= game_pid= hold_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$hold_pid" ] && kill "$hold_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now() { date +%s; }
t0=$(now)
note() { printf '%s +%ss %s\n' "$(date -u +%H:%M:%S)" "$(($(now) - t0))" "$*" | tee -a "$events" >&2; }

# --- the X server, the local server and the configuration ----------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$T/display" 2>"$T/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$T/display" ] && break; sleep 0.1; done
[ -s "$T/display" ] || { echo "longplay: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -1 "$T/display")
# One idle client keeps the server from resetting between the game's runs.
xdotool sleep 100000 &
hold_pid=$!

# A free port of its own, so it never meets a server or a test already on the default one.
port=$(python3 -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])")
"$server_bin" --port "$port" --data-dir "$T/server" >"$T/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q listening "$T/server.log" && break; sleep 0.1; done
grep -q listening "$T/server.log" || { echo "longplay: skyperch-server did not start: $(cat "$T/server.log")" >&2; exit 2; }
base=http://127.0.0.1:$port/
printf '{"fileServerBase":"%s","gatewayBase":"%s","accountBase":"%s","bonusBase":"%s"}\n' \
  "$base" "$base" "$base" "$base" >"$T/config/skyperch/config.json"
note "X display $DISPLAY, skyperch-server on 127.0.0.1:$port, data in $T, screenshots in $out"

# --- the save: workers hired, then half an hour left alone (disasters broke the tower) ------
"$bin" --headless --seed 3 --seconds 1800 --set CurLevel=12 --set PersonA=10 --set PersonB=10 \
  --set Guidance=1 --report "$T/prepare.json" >"$T/prepare.out" 2>&1 ||
  { echo "longplay: preparing the save failed: $(tail -3 "$T/prepare.out")" >&2; exit 2; }

stored() { sqlite3 "$data/prefs.sqlite" "select num from kv where key='$1'" 2>/dev/null; }

# --- the window's pixels ---------------------------------------------------------------------
cat >"$T/probe.py" <<'PY'
import sys
# probe RGB X Y W H: what the screen shows over the game's window at (X, Y) of size W x H.
# Canvas points are reference units (1080 x 2248, from the centre, y up) scaled by the height.
path, X, Y, W, H = sys.argv[1], *map(int, sys.argv[2:6])
d = open(path, 'rb').read()
SW = 1280
def px(x, y):
    i = (y * SW + x) * 3
    return d[i], d[i + 1], d[i + 2]
def canvas(cx, cy):
    s = H / 2248.0
    return int(X + W / 2 + cx * s), int(Y + H / 2 - cy * s)
# The HUD's settings button (blue) and ranking button (yellow) at the top right: every open
# panel lays one dimming cover over them.
gear = px(X + W - 42, Y + 60)[2]
cup = px(X + W - 42, Y + 105)[0]
def covers(v):
    return 0 if v > 170 else 1 if v > 75 else 2
n = min(covers(gear), covers(cup))
orange = lambda p: p[0] > 220 and 120 <= p[1] <= 185 and p[2] < 90
green = lambda p: p[1] > 150 and p[0] < 130 and p[2] < 130 and p[1] - p[0] > 60
# The broken-floors reminder: an orange title over a green "Repair" at the canvas centre.
reminder = orange(px(*canvas(-300, 446))) and green(px(*canvas(-40, -20))) and green(px(*canvas(40, -20)))
# The message list: its orange title high up, the first row's button below it.
messages = orange(px(*canvas(-300, 733)))
print(n, int(reminder), int(messages), gear, cup)
PY
geom=
window_geometry() {
  local w
  w=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)
  [ -n "$w" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  geom="$X $Y $WIDTH $HEIGHT"
}
grab() { xwd -root -silent | convert xwd:- -depth 8 rgb:"$T/now.rgb"; }
# Sets covers, reminder, messages from the screen as it is now.
look() {
  grab
  read -r covers reminder messages gear cup < <(python3 "$T/probe.py" "$T/now.rgb" $geom)
}
shot() { xwd -root -silent | convert xwd:- "$out/$1.png"; echo "$out/$1.png"; }
canvas_xy() {
  python3 -c "import sys; X,Y,W,H=map(int,sys.argv[1:5]); cx,cy=map(float,sys.argv[5:7]); s=H/2248; print(int(X+W/2+cx*s), int(Y+H/2-cy*s))" $geom "$1" "$2"
}
click() { xdotool mousemove $(canvas_xy "$1" "$2") click 1; }
# Keys go to the window under the pointer (no window manager here): rest it on the sky.
point_rest() { xdotool mousemove $(canvas_xy 0 1000); }
key() { point_rest; xdotool key "$1"; }

stacked=0 stacked_shots=
check_stack() {
  look
  # A strike's full-screen effect (5 s) dims the HUD like a second cover: look again after it.
  if [ "$covers" -ge 2 ]; then sleep 5.5; look; fi
  if [ "$covers" -ge 2 ]; then
    stacked=$((stacked + 1))
    local s
    s=$(shot "stacked-$(printf '%04d' $(($(now) - t0)))")
    stacked_shots="$stacked_shots $s"
    note "STACKED after $1: a panel over another (HUD dimmed twice: $gear/$cup), $s"
  fi
}

# --- one windowed run ------------------------------------------------------------------------
run=0
launch() {
  run=$((run + 1))
  geom=
  : >"$T/game-$run.out"
  "$bin" >"$T/game-$run.out" 2>&1 &
  game_pid=$!
  for _ in $(seq 80); do window_geometry && break; sleep 0.25; done
  [ -n "$geom" ] || { note "no window appeared"; return 1; }
  sleep 2
  local lines
  lines=$(wc -l <"$data/skyperch.log")
  for try in 1 2 3 4 5; do
    shot "run$run-start-$try" >/dev/null
    local xy
    xy=$(python3 - "$out/run$run-start-$try.png" <<'PY'
import sys, subprocess
p = sys.argv[1]
raw = subprocess.run(['convert', p, '-depth', '8', 'rgb:-'], capture_output=True).stdout
W, H = 1280, 1024
xs, ys = [], []
for y in range(0, H, 2):
    for x in range(0, W, 2):
        i = (y * W + x) * 3
        R, G, B = raw[i], raw[i + 1], raw[i + 2]
        if R > 220 and 130 <= G <= 185 and B < 80: xs.append(x); ys.append(y)
if len(xs) >= 200:
    xs.sort(); ys.sort(); print(xs[len(xs) // 2], ys[len(ys) // 2])
PY
)
    [ -n "$xy" ] && xdotool mousemove $xy click 1
    for _ in $(seq 40); do
      tail -n +"$((lines + 1))" "$data/skyperch.log" | grep -q "热更新完成" && break 2
      sleep 0.25
    done
  done
  rm -f "$out"/run$run-start-*.png
  tail -n +"$((lines + 1))" "$data/skyperch.log" | grep -q "热更新完成" || { note "the start button did not lead into the game"; return 1; }
  # The loading cover hands over to the HUD.
  sleep 3
  note "run $run: in the game (level $(stored CurLevel), broken $(stored BrokenLevel), money $(stored MyMoney))"
}

# Esc closes the panel on top; on the bare HUD it opens the quit dialog, whose "Quit" ends it.
quit_game() {
  local i
  for i in 1 2 3 4 5; do look; [ "$covers" -eq 0 ] && break; key Escape; sleep 0.8; done
  key Escape
  sleep 1
  check_stack "the quit dialog"
  shot "run$run-quit" >/dev/null
  click 190 -70
  for i in $(seq 60); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.25; done
  if kill -0 "$game_pid" 2>/dev/null; then
    note "the quit dialog's Quit did not end the game"
    kill "$game_pid"; wait "$game_pid"; game_pid=; return 1
  fi
  wait "$game_pid"; local rc=$?
  game_pid=
  note "run $run: the game quit with exit $rc"
  return $rc
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

# --- the long session ------------------------------------------------------------------------
ok=1
launch || exit 1
broken_start=$(stored BrokenLevel)
level_start=$(stored CurLevel)
repairs=0 reminders=0 repaired_through=0 list_opens=0 quits=0 settings_opens=0 walks=0 ad_panels=0
play_start=$(now)
play_end=$((play_start + minutes * 60))
cpu0=$(cpu_ticks) cpu0_t=$(now) cpu1= cpu1_t= cpu_last_t= cpu_last=
next_shot=$play_start next_walk=$((play_start + 20)) next_visit=$((play_start + 90)) visit=0

# The screenshot every 30 s and the CPU samples, whatever the script is doing.
tick() {
  local t
  t=$(now)
  if [ "$t" -ge "$next_shot" ]; then
    shot "play-$(printf '%02d-%02d' $(((t - play_start) / 60)) $(((t - play_start) % 60)))" >/dev/null
    next_shot=$((next_shot + 30))
  fi
  if [ -z "$cpu1" ] && [ "$t" -ge $((play_start + 60)) ]; then cpu1=$(cpu_ticks) cpu1_t=$t; fi
  if [ -z "$cpu_last_t" ] && [ "$t" -ge $((play_end - 60)) ]; then cpu_last_t=$t cpu_last=$(cpu_ticks); fi
}

# The reminder is on screen: its Repair, then the first row of the list while it repairs.
repair_through_reminder() {
  reminders=$((reminders + 1))
  local s before after i
  s=$(shot "reminder-$reminders")
  note "reminder $reminders on screen (broken $(stored BrokenLevel)), $s"
  # A freshly shown reminder lets a press settle before it takes one.
  sleep 1
  click 0 -20
  sleep 1
  check_stack "the reminder's Repair"
  look
  if [ "$messages" -ne 1 ]; then
    note "FAULT: the reminder's Repair did not open the message list, $(shot "reminder-$reminders-after")"
    ok=0; return
  fi
  list_opens=$((list_opens + 1))
  shot "reminder-$reminders-list" >/dev/null
  for i in $(seq 20); do
    before=$(stored BrokenLevel)
    [ "$before" -gt 0 ] || break
    click 340 503
    sleep 0.8
    after=$(stored BrokenLevel)
    tick
    look
    if [ "$covers" -ge 2 ]; then
      # Not money enough: the offer of a video comes over the list.
      ad_panels=$((ad_panels + 1))
      note "repair refused for want of money: $(shot "reminder-$reminders-nomoney")"
      key Escape; sleep 0.8
      break
    fi
    [ "$after" -lt "$before" ] || { note "the first row did not repair (broken $before)"; break; }
    repairs=$((repairs + 1))
  done
  shot "reminder-$reminders-repaired" >/dev/null
  [ "$(stored BrokenLevel)" -eq 0 ] && repaired_through=$((repaired_through + 1))
  note "after reminder $reminders: broken $(stored BrokenLevel), money $(stored MyMoney)"
  key Escape
  sleep 0.8
  check_stack "closing the list"
}

walk() {
  local k=$1 secs=$2
  point_rest
  xdotool keydown "$k"; sleep "$secs"; xdotool keyup "$k"
  walks=$((walks + 1))
  note "walked: $k held ${secs}s"
  sleep 0.3
  check_stack "a walk ($k ${secs}s)"
}

# A panel the player opens and reads for a while (long enough for a reminder to fall due).
visit_panel() {
  local what=$1 secs=35 s
  case "$what" in
    settings) xdotool mousemove $((X + WIDTH - 42)) $((Y + 40)) click 1; settings_opens=$((settings_opens + 1)) ;;
    messages) xdotool mousemove $((X + WIDTH - 42)) $((Y + 170)) click 1; list_opens=$((list_opens + 1)) ;;
    quit) key Escape; quits=$((quits + 1)) ;;
  esac
  sleep 1
  look
  if [ "$covers" -ne 1 ]; then note "opening $what: $covers covers on the HUD, $(shot "visit-$what-$(($(now) - t0))")"; fi
  local end=$(($(now) + secs))
  while [ "$(now)" -lt "$end" ]; do
    sleep 2
    tick
    check_stack "waiting in $what"
    look
    if [ "$reminder" -eq 1 ]; then note "FAULT: the reminder came over $what, $(shot "over-$what-$(($(now) - t0))")"; ok=0; fi
  done
  s=$(shot "visit-$what-$(($(now) - t0))")
  note "read $what for ${secs}s (broken $(stored BrokenLevel)), $s"
  key Escape
  sleep 0.8
  check_stack "closing $what"
}

while [ "$(now)" -lt "$play_end" ]; do
  t=$(now)
  if ! kill -0 "$game_pid" 2>/dev/null; then note "FAULT: the game ended during play"; ok=0; break; fi
  tick
  look
  if [ "$reminder" -eq 1 ]; then
    repair_through_reminder
  elif [ "$covers" -ne 0 ]; then
    note "a panel the script did not open ($covers covers), $(shot "unknown-$((t - t0))")"
    key Escape; sleep 0.8
  elif [ "$t" -ge "$next_walk" ]; then
    keys=(w a s d Up Left Down Right)
    walk "${keys[RANDOM % 8]}" "$(printf '0.%d' $((3 + RANDOM % 7)))"
    [ $((RANDOM % 2)) -eq 0 ] && walk "${keys[RANDOM % 8]}" 1.5
    next_walk=$((t + 20 + RANDOM % 30))
  elif [ "$t" -ge "$next_visit" ] && [ $((play_end - t)) -gt 60 ]; then
    panels=(settings messages quit)
    visit_panel "${panels[visit % 3]}"
    visit=$((visit + 1))
    next_visit=$(($(now) + 150))
  fi
  sleep 1
done
cpu_end=$(cpu_ticks) cpu_end_t=$(now)
level_end=$(stored CurLevel) money_end=$(stored MyMoney) broken_end=$(stored BrokenLevel)
shot "play-end" >/dev/null
quit_game || ok=0

# --- the time away -----------------------------------------------------------------------------
away_check() {
  local back=$1 want=$2 lines s
  # Kept as a text of Unix seconds.
  sqlite3 "$data/prefs.sqlite" "update kv set txt = cast(cast(txt as integer) - $back as text) where key = 'SessionEnd'"
  lines=$(wc -l <"$data/skyperch.log")
  launch || return 1
  local i shown=0 quick=0
  for i in $(seq 40); do
    tail -n +"$((lines + 1))" "$data/skyperch.log" | grep -q "away: summary shown" && { shown=1; break; }
    tail -n +"$((lines + 1))" "$data/skyperch.log" | grep -q "away: replayed without the panel" && quick=1
    [ "$quick" = 1 ] && [ "$i" -ge 12 ] && break
    sleep 0.5
  done
  look
  # A strike at the end of the absence dims the HUD for 5 s, like a second cover.
  if [ "$covers" -ge 2 ]; then sleep 5.5; look; fi
  s=$(shot "away-$back")
  away_line=$(tail -n +"$((lines + 1))" "$data/skyperch.log" | grep -m1 -o "away: replaying.*")
  note "absence of $back s more: ${away_line:-no replay}; panel logged $shown, covers on the HUD $covers, $s"
  if [ "$want" = panel ]; then
    away_panels=$((away_panels + shown))
    if [ "$shown" != 1 ]; then
      note "FAULT: no away panel after $back s"; ok=0
    elif [ "$covers" -ne 1 ]; then
      note "FAULT: the away panel stands over another panel ($covers covers on the HUD), $s"
      stacked=$((stacked + 1)) stacked_shots="$stacked_shots $s"; ok=0
    fi
    # Esc should close the panel on top; the summary's OK surely does.
    key Escape; sleep 0.8; look
    if [ "$covers" -ge 2 ]; then
      s=$(shot "away-$back-esc")
      note "FAULT: Esc over the away summary opened a panel under it, $s"
      stacked=$((stacked + 1)) stacked_shots="$stacked_shots $s"; ok=0
    elif [ "$covers" -eq 1 ]; then
      note "Esc did not close the away summary, $(shot "away-$back-esc")"
      esc_kept_away=1
    fi
    if [ "$covers" -ge 1 ]; then
      click 0 -310; sleep 0.8; look
      [ "$covers" -eq 0 ] || { note "FAULT: after the away summary's OK a panel is still open, $(shot "away-$back-ok")"; ok=0; }
    fi
  else
    [ "$shown" = 0 ] && [ "$covers" -eq 0 ] || { note "FAULT: a panel after an absence of $back s"; ok=0; }
  fi
  quit_game || ok=0
}
away_panels=0 esc_kept_away=0
away_check 180 none
away_check 600 panel

per_min() { python3 -c "import sys; a,b,t,hz=map(float,sys.argv[1:5]); print(f'{(b-a)/hz/(t/60):.1f}' if t>0 else '?')" "$@"; }
cpu_min1=$(per_min "$cpu0" "${cpu1:-$cpu0}" $((${cpu1_t:-$cpu0_t} - cpu0_t)) "$hz")
cpu_minN=$(per_min "${cpu_last:-$cpu0}" "$cpu_end" $((cpu_end_t - ${cpu_last_t:-$cpu_end_t})) "$hz")

[ "$reminders" -ge 1 ] && [ "$repaired_through" -ge 1 ] || ok=0
[ "$stacked" -eq 0 ] || ok=0
verdict=PASS; [ "$ok" = 1 ] || verdict=FAIL
echo "longplay: $verdict: $minutes min with workers; level $level_start -> $level_end, money $money_end," \
  "broken floors $broken_start at the start, $broken_end at the end; reminders $reminders" \
  "($repaired_through repaired to none), repairs $repairs; panels seen: $list_opens message lists," \
  "$settings_opens settings, $quits quit dialogs, $ad_panels video offers, $away_panels away;" \
  "stacked $stacked; game CPU $cpu_min1 s/min at minute 1, $cpu_minN s/min at the end; log in $events"
[ "$stacked" -eq 0 ] || echo "longplay: stacked panels:$stacked_shots"
[ "$esc_kept_away" = 0 ] || echo "longplay: note: Esc did not close the away summary (its OK did)"
[ "$ok" = 1 ]
