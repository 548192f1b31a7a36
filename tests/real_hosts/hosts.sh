# Host start / editor open for the harness. Source after lib.sh.
# Each start_* sets HOSTPID (the host process itself) and writes OUT/host.status when the host ends
# (exit code, 128+N for signal N).

# start_qtractor OUT BUNDLE_DIR QTRACTOR [SESSION]: QTRACTOR as qtractor_program takes it; the
# sequencer shim is built into OUT. QTRACTOR_AUTO_MONITOR=false: the current track is not monitored
# (qtractor's default monitors it, and so processes it with the transport stopped)
start_qtractor() {
  local out="$1" bdir="$2" qt session="${4:-$HARNESS_DIR/qtractor/vemlor-session.qtr}"
  qt="$(qtractor_program "$3")" || return 1
  # qtractor will not start its engine without /dev/snd/seq, which machines without sound modules lack
  cc -shared -fPIC -O2 -o "$out/fakeseq.so" "$HARNESS_DIR/qtractor/fakeseq.c" || return 1
  mkdir -p "$out/home/.config/rncbc.org"
  cat > "$out/home/.config/rncbc.org/Qtractor.conf" <<CONF
[AutoSave]
Enabled=false

[Default]
PluginType=4
SessionBackup=false
${QTRACTOR_AUTO_MONITOR:+AutoMonitor=$QTRACTOR_AUTO_MONITOR}

[Plugins]
OpenEditor=true
QueryEditorType=false
CONF
  local n; n="$(tr -dc 0-9 <<< "$DISPLAY")"
  export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="hq$n-$$" VST3_PATH="$bdir"
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$out/jackd.log" 2>&1 &
  echo "jackd $!" >> "$out/pids"
  for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
  ( LD_PRELOAD="$out/fakeseq.so" "$qt" "$session" > "$out/host.log" 2>&1 &
    echo $! > "$out/host.pid"; wait $!; echo $? > "$out/host.status" ) &
  for _ in $(seq 50); do [ -s "$out/host.pid" ] && break; sleep 0.1; done
  HOSTPID=$(cat "$out/host.pid"); echo "qtractor $HOSTPID" >> "$out/pids"
  for _ in $(seq 100); do xdotool search --onlyvisible --class qtractor > /dev/null 2>&1 && break; sleep 0.2; done
  sleep 2
}

# open_editor_qtractor: sets EDX EDY (client-area origin of Vemlor's editor), EDWIN
open_editor_qtractor() {
  local main="" w
  for w in $(xdotool search --onlyvisible --class qtractor 2> /dev/null); do
    case "$(xdotool getwindowname "$w")" in
      *" - Track"*) ;;
      *Qtractor) main=$w ;;
    esac
  done
  [ -n "$main" ] || { echo "no qtractor main window" >&2; return 1; }
  xdotool windowactivate --sync "$main" > /dev/null 2>&1
  xdotool windowsize "$main" 1400 900; xdotool windowmove "$main" 0 0; sleep 0.7
  EDWIN=$(xdotool search --onlyvisible --name "^Vemlor - Track" 2> /dev/null | head -1)
  if [ -z "$EDWIN" ]; then
    xdotool mousemove 185 180 click --repeat 2 1
    for _ in $(seq 50); do EDWIN=$(xdotool search --onlyvisible --name "^Vemlor - Track" 2> /dev/null | head -1); [ -n "$EDWIN" ] && break; sleep 0.2; done
  fi
  [ -n "$EDWIN" ] || { echo "no Vemlor editor window" >&2; return 1; }
  xdotool windowmove "$EDWIN" 0 60; sleep 0.5
  xdotool windowactivate "$EDWIN" > /dev/null 2>&1; sleep 0.3
  view_origin "$EDWIN"
}

# win_origin WIN: EDX EDY = the window's absolute client-area origin (xwininfo; xdotool's
# getwindowgeometry adds openbox's title bar twice)
win_origin() {
  local info; info=$(xwininfo -id "$1")
  EDX=$(awk '/Absolute upper-left X/ {print $4}' <<< "$info")
  EDY=$(awk '/Absolute upper-left Y/ {print $4}' <<< "$info")
  EDW=$(awk '/Width:/ {print $2}' <<< "$info"); EDH=$(awk '/Height:/ {print $2}' <<< "$info")
}

ardour_fpu_flags() {
  local f=$((0x0F))
  grep -qw avx /proc/cpuinfo && f=$((f | 0x10))
  grep -qw fma /proc/cpuinfo && f=$((f | 0x40))
  echo "$f"
}

# start_ardour OUT BUNDLE_DIR: private config, bundle in ~/.vst3, scanner cache, a Lua-made session,
# then the Ardour 7 GUI on it with the dummy backend.
start_ardour() {
  make_ardour_session "$1" "$2" && open_ardour_session "$1"
}

# install_for_ardour OUT BUNDLE_DIR: in the private HOME, Ardour's config and the bundle in ~/.vst3,
# scanned (OUT/scanner.log), its cache newer than the library (Ardour ignores an older one); the
# Ardour test's signal generator (a Lua processor) in Ardour's scripts folder
install_for_ardour() {
  local out="$1" bdir="$2" cfg="$XDG_CONFIG_HOME/ardour7"
  mkdir -p "$cfg/scripts" "$HOME/.vst3"
  # Ardour's own config after choosing "None (Dummy)" once in Audio/MIDI Setup (engine state kept)
  sed "s#@HOME@#$HOME#g" "$HARNESS_DIR/ardour-config.template" > "$cfg/config"
  cp "$HARNESS_DIR/../ardour/vemlor_test_signal.lua" "$cfg/scripts/"
  : > "$cfg/.a7"
  export ARDOUR_FPU_FLAGS=$(ardour_fpu_flags)
  cp -a "$bdir/Vemlor.vst3" "$HOME/.vst3/"
  touch -d '-10 seconds' "$HOME/.vst3/Vemlor.vst3/Contents/x86_64-linux/Vemlor.so"
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner --force --verbose "$HOME/.vst3/Vemlor.vst3" > "$out/scanner.log" 2>&1
  find "$XDG_CACHE_HOME/ardour7/vst" -name '*.v3i' -exec touch {} + 2> /dev/null
}

# make_ardour_session OUT BUNDLE_DIR: the first part of start_ardour, up to the session file
# OUT/sessions/vemlor/vemlor.ardour. With PRESET_NAME set, the Lua tool first saves Vemlor's state as
# an Ardour user preset of that name, at PRESET_OVERSAMPLING (8x when unset); with SESSION_OVERSAMPLING
# the session keeps Vemlor at that step; with SIGNAL_SECONDS the track plays the test signal that long,
# which is then the session's range, and AUTOMATE_AT automates oversampling (see ardour-make-session.lua).
make_ardour_session() {
  local out="$1" bdir="$2"
  install_for_ardour "$out" "$bdir"
  mkdir -p "$out/sessions"
  SESSION_DIR="$out/sessions/vemlor" SESSION_NAME=vemlor PRESET_NAME="${PRESET_NAME:-}" timeout 60 /usr/bin/ardour7-lua "$(dirname "${BASH_SOURCE[0]}")/ardour-make-session.lua" > "$out/make-session.log" 2>&1
  grep -q harness-session-ok "$out/make-session.log" || { echo "session not made, see $out/make-session.log" >&2; return 1; }
  [ -z "${SIGNAL_SECONDS:-}" ] || set_session_range "$out/sessions/vemlor/vemlor.ardour" "$SIGNAL_SECONDS"
}

# set_session_range SESSION_FILE SECONDS: gives a saved session without one the session range 0 to
# SECONDS (Ardour's Lua tool can neither make one nor does a region it adds; a freeze covers it)
set_session_range() {
  python3 - "$1" "$2" <<'PY'
import re, sys
path, seconds = sys.argv[1], float(sys.argv[2])
s = open(path).read()
assert "<Locations/>" in s, "the session has locations already"
n = int(re.search(r'id-counter="(\d+)"', s).group(1))
# positions in audio time count superclock ticks, 282240000 a second
loc = '<Location id="%d" name="session" start="a0" end="a%d" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>' % (
    n, round(seconds * 282240000))
s = s.replace("<Locations/>", "<Locations>\n    %s\n  </Locations>" % loc, 1)
open(path, "w").write(s.replace('id-counter="%d"' % n, 'id-counter="%d"' % (n + 1), 1))
PY
}

# client_window TITLE: prints the id of the first window titled TITLE (a shell pattern) in the window
# manager's list of its clients, or fails. xdotool search walks the whole window tree and ends on an X
# error when a window goes away meanwhile; Ardour runs missed its shown session window for 2 min so.
client_window() {
  local w t
  for w in $(xprop -root _NET_CLIENT_LIST 2> /dev/null | sed -n 's/.*# //p' | tr -d ','); do
    t=$(xprop -id "$w" _NET_WM_NAME 2> /dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
    # shellcheck disable=SC2053
    [[ $t == $1 ]] && { printf '%d\n' "$w"; return 0; }
  done
  return 1
}

# ardour_main_window: the id of Ardour's session window, or fails
ardour_main_window() { client_window "vemlor - Ardour"; }

# open_ardour_session OUT: the Ardour 7 GUI on the session make_ardour_session made; sets HOSTPID and
# ARDMAIN (again after the host ended, for a reopen)
open_ardour_session() {
  local out="$1"
  rm -f "$out/wrapper.pid" "$out/host.status"
  export ARDOUR_FPU_FLAGS=$(ardour_fpu_flags)
  ( /usr/bin/ardour -n -a "$out/sessions/vemlor" > "$out/host.log" 2>&1 &
    w=$!; echo $w > "$out/wrapper.pid"; wait $w; echo $? > "$out/host.status" ) &
  # the wrapper script execs the real binary, so the pid stays
  for _ in $(seq 50); do [ -s "$out/wrapper.pid" ] && break; sleep 0.1; done
  HOSTPID=$(cat "$out/wrapper.pid"); echo "$HOSTPID" > "$out/host.pid"; echo "ardour $HOSTPID" >> "$out/pids"
  # wait for the editor window of the session
  # dismiss start-up notices (e.g. "Engine I/O device has changed") until the session window shows
  local w name
  for _ in $(seq 150); do
    ardour_main_window > /dev/null && break
    for w in $(xdotool search --onlyvisible --pid "$HOSTPID" 2> /dev/null); do
      name=$(xdotool getwindowname "$w")
      case "$name" in *Ardour*|Audio/MIDI*) ;; *) xdotool windowactivate "$w" 2> /dev/null; xdotool key --window "$w" Return; echo "dismissed window '$name'" >> "$out/startup.log" ;; esac
    done
    sleep 0.4
  done
  ARDMAIN=$(ardour_main_window) || return 1
  xdotool windowsize "$ARDMAIN" 1400 900; xdotool windowmove "$ARDMAIN" 0 0
  sleep 3
}

# view_origin WIN: EDX EDY EDW EDH = absolute origin and size of the plug-in's own view window
# (the deepest window 940 px wide under WIN)
view_origin() {
  local line
  line=$(xwininfo -tree -id "$1" | awk '/ 940x[0-9]+\+/ {l=$0} END {print l}')
  if [ -z "$line" ]; then win_origin "$1"; return; fi
  # "... 940x620+0+0  +1+54"
  EDW=940
  EDH=$(sed -E 's/.* 940x([0-9]+)\+.*/\1/' <<< "$line")
  local abs; abs=$(awk '{print $NF}' <<< "$line")
  EDX=$(cut -d+ -f2 <<< "$abs"); EDY=$(cut -d+ -f3 <<< "$abs")
}

# open_editor_ardour: the Mixer, then a double click on the track's Vemlor processor entry
open_editor_ardour() {
  EDWIN=$(xdotool search --onlyvisible --name "^Vemlor track: Vemlor" 2> /dev/null | head -1)
  if [ -z "$EDWIN" ]; then
    xdotool windowactivate --sync "$ARDMAIN" > /dev/null 2>&1
    # the "Mix" button (top right of the 1400x900 main window)
    xdotool mousemove 1379 92 click 1; sleep 2
    xdotool mousemove 346 235 click --repeat 2 --delay 80 1
    for _ in $(seq 50); do EDWIN=$(xdotool search --onlyvisible --name "^Vemlor track: Vemlor" 2> /dev/null | head -1); [ -n "$EDWIN" ] && break; sleep 0.2; done
  fi
  [ -n "$EDWIN" ] || { echo "no Vemlor plug-in window in Ardour" >&2; return 1; }
  xdotool windowmove "$EDWIN" 0 0; sleep 0.5
  xdotool windowactivate "$EDWIN" > /dev/null 2>&1; sleep 0.3
  view_origin "$EDWIN"
}

# ardour_values SESSION_FILE PARAM...: saves the session (Ctrl+S in the main window), prints
# name=value for each parameter as Ardour holds it (spaces in names become _)
ardour_values() {
  local sess="$1" p; shift
  xdotool windowactivate --sync "$ARDMAIN" > /dev/null 2>&1; sleep 0.3; xdotool key ctrl+s; sleep 1.5
  for p in "$@"; do
    printf '%s=%s ' "${p// /_}" "$(grep -o "name=\"$p\" id=\"[0-9]*\" flags=\"[^\"]*\" value=\"[^\"]*\"" "$sess" | sed 's/.*value="//; s/"//')"
  done
}

# raise_editor: activates EDWIN, then waits until the view's position holds still for 0.6 s
raise_editor() {
  xdotool windowactivate --sync "$EDWIN" > /dev/null 2>&1; sleep 0.4
  local last="" now
  for _ in $(seq 20); do view_origin "$EDWIN"; now="$EDX,$EDY,$EDH"; [ "$now" = "$last" ] && break; last=$now; sleep 0.6; done
}

# crop IMAGE X Y W H OUT: the part of a screenshot at view coordinates X Y (from EDX EDY)
crop() { convert "$1" -crop "$4x$5+$((EDX + $2))+$((EDY + $3))" +repage "$6"; }

# drawn_pressed IMAGE X Y: is the knob centred at view (X,Y) filled with the pressed purple in IMAGE?
drawn_pressed() {
  local c; c=$(convert "$1" -format "%[pixel:p{$((EDX + $2 + 1)),$((EDY + $3 - 2))}]" info:)
  case "$c" in srgb\(9[0-9],5[0-9],2[0-9][0-9]\)|srgb\(1[0-1][0-9],[5-7][0-9],2[0-9][0-9]\)) echo "yes ($c)" ;; *) echo "no ($c)" ;; esac
}

# ardour_latency_hook OUT LATENCY_FILE [SET_FILE]: installs in the private config a GUI Lua hook
# (ardour-latency-hook.lua) that writes "LATENCY CALLS" to LATENCY_FILE ten times a second from the GUI
# thread: Ardour's latency for the track's Vemlor (PluginInsert:signal_latency()) and a count that
# stops when the GUI thread does. With SET_FILE, a "LABEL VALUE" line written there is set through the
# insert's control from the GUI thread (the file becomes SET_FILE.done).
ardour_latency_hook() { HOOK_SET="${3:-}" ardour_ui_hook "$1" "$HARNESS_DIR/ardour-latency-hook.lua" "Vemlor latency" "$2"; }

# ardour_ui_hook OUT SOURCE NAME PATH: installs in the private config the GUI Lua hook SOURCE (a file of
# this folder) as the only one, named NAME, its factory given PATH and $HOOK_SET (see
# ardour-hook-state.lua). Ardour reads its hooks from the ui_scripts file of its config folder; the hook
# is connected to every signal (the set is a bit string, one bit a signal).
ardour_ui_hook() {
  local out="$1" cfg="$XDG_CONFIG_HOME/ardour7"
  mkdir -p "$cfg"
  HOOK_STATE="$out/hook-state.lua" HOOK_SOURCE="$2" HOOK_NAME="$3" HOOK_PATH="$4" HOOK_SET="${HOOK_SET:-}" /usr/bin/ardour7-lua "$HARNESS_DIR/ardour-hook-state.lua" > "$out/hook.log" 2>&1
  grep -q harness-hook-ok "$out/hook.log" || { echo "hook not made, see $out/hook.log" >&2; return 1; }
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<UIScripts>\n  <ActionHooks>\n    <LuaCallback id="%s" name="%s" signals="%s">%s</LuaCallback>\n  </ActionHooks>\n</UIScripts>\n' \
    "$((RANDOM * 32768 + RANDOM + 100000))" "$3" "$(printf '1%.0s' $(seq 64))" "$(base64 -w0 "$out/hook-state.lua")" > "$cfg/ui_scripts"
}

# save_ardour_session SESSION_FILE: Ctrl+S in Ardour's main window (ARDMAIN), then waits up to 10 s
# until the session file has been written anew; fails when it was not
save_ardour_session() {
  local sess="$1" before; before=$(stat -c %Y.%s "$sess" 2> /dev/null)
  xdotool windowactivate --sync "$ARDMAIN" > /dev/null 2>&1; sleep 0.3; xdotool key ctrl+s
  for _ in $(seq 50); do [ "$(stat -c %Y.%s "$sess")" != "$before" ] && { sleep 0.5; return 0; }; sleep 0.2; done
  return 1
}

# quit_ardour OUT: Ctrl+Q in the main window; prints "quit, status N", or, for a host still running
# after 20 s, ends it and prints "did not quit: ended"
quit_ardour() {
  local out="$1"
  xdotool windowactivate --sync "$ARDMAIN" > /dev/null 2>&1; sleep 0.3; xdotool key ctrl+q
  for _ in $(seq 100); do [ -s "$out/host.status" ] && break; sleep 0.2; done
  if [ -s "$out/host.status" ]; then echo "quit, status $(cat "$out/host.status")"
  else kill "$HOSTPID"; sleep 1; echo "did not quit: ended"; fi
}

# latency_at OVERSAMPLING: Vemlor's latency in samples at oversampling step 0..3 (1x..8x)
latency_at() { case "$1" in 0) echo 0 ;; 1) echo 6 ;; 2) echo 7 ;; 3) echo 8 ;; *) echo "?" ;; esac; }

# hook_reading FILE: "LATENCY CALLS" as the GUI hook (ardour_latency_hook) last wrote them, or nothing
hook_reading() { cat "$1" 2> /dev/null || true; }

# gui_alive FILE SECONDS: does the hook's call count in FILE move within SECONDS? The hook runs on
# Ardour's GUI thread, so a count that stands still means that thread does.
gui_alive() {
  local calls; calls=$(hook_reading "$1" | cut -d' ' -f2)
  for _ in $(seq $(($2 * 5))); do
    sleep 0.2
    [ "$(hook_reading "$1" | cut -d' ' -f2)" != "$calls" ] && return 0
  done
  return 1
}

# backtrace PID FILE [THREAD]: every thread's backtrace of a (hung) process into FILE; prints the chain
# of functions Thread 1 (or the thread named THREAD) waits in, innermost first, without the lock's own
# frames
backtrace() {
  gdb -p "$1" -batch -ex "set pagination off" -ex "thread apply all bt 40" > "$2" 2>&1 || true
  awk -v name="${3:-}" '
       /^Thread [0-9]+ / && !on { split($0, q, "\"")
         if ((name == "" && $2 == "1") || (name != "" && q[2] == name)) { on = 1; chain = "Thread " $2 " \"" q[2] "\": " }
         next }
       on && /^$/ {exit}
       on && /^#/ { f = ($3 == "in") ? $4 : $2; sub(/\(.*/, "", f)
         if (f == "" || f ~ /^(__|_*pthread|futex|syscall|g_mutex|g_cond|Glib::Threads|\?\?)/ || n == 11) next
         chain = chain (n++ ? " <- " : "") f }
       END { print chain }' "$2"
}

# ardour_menus: Ardour's open menus (mapped override-redirect windows on the root), left to right
ardour_menus() {
  local w info
  for w in $(xwininfo -root -children 2> /dev/null | awk '/"ardour-7/ {print $1}'); do
    info=$(xwininfo -id "$w" 2> /dev/null) || continue
    grep -q 'Map State: IsViewable' <<< "$info" || continue
    grep -q 'Override Redirect State: yes' <<< "$info" || continue
    echo "$(awk '/Absolute upper-left X/ {print $4}' <<< "$info") $w"
  done | sort -n | awk '{print $2}'
}

# menu_highlight IMAGE WIN: "TOP BOTTOM HEIGHT": the rows of menu WIN that are highlighted (the
# theme's blue) in IMAGE, and the menu's height; TOP and BOTTOM are "none" when no row is
menu_highlight() {
  local info x y w h
  info=$(xwininfo -id "$2")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<< "$info"); y=$(awk '/Absolute upper-left Y/ {print $4}' <<< "$info")
  w=$(awk '/Width:/ {print $2}' <<< "$info"); h=$(awk '/Height:/ {print $2}' <<< "$info")
  # txt: lines "0,Y: (R,G,B)  #RRGGBB  ..."
  convert "$1" -crop "1x$h+$((x + w / 2))+$y" +repage txt:- | tr '(),:' '    ' |
    awk -v h="$h" 'NR > 1 { if ($5 > 150 && $5 - $3 > 60) { if (a == "") a = $2; b = $2 } }
                   END { print (a == "" ? "none" : a), (b == "" ? "none" : b), h }'
}

# last_item_highlighted IMAGE WIN: is the highlighted row of menu WIN in IMAGE its last? "yes", or
# "no (rows A-B of H)"
last_item_highlighted() {
  local a b h; read -r a b h <<< "$(menu_highlight "$1" "$2")"
  if [ "$a" != none ] && [ "$b" -ge $((h - 8)) ]; then echo yes; else echo "no (rows $a-$b of $h)"; fi
}

# item_highlighted IMAGE WIN N: is the highlighted row of menu WIN in IMAGE its Nth item (counted
# from 1, items of one height, as a menu without separators above them)? "yes", or "no (rows A-B)"
item_highlighted() {
  local a b h; read -r a b h <<< "$(menu_highlight "$1" "$2")"
  # a row is the highlight's height and 2 px apart; the menu's frame takes 3 px at the top
  if [ "$a" != none ] && [ $((a - 3 - ($3 - 1) * (b - a + 3))) -ge -3 ] && [ $((a - 3 - ($3 - 1) * (b - a + 3))) -le 3 ]; then
    echo yes
  else echo "no (rows $a-$b of $h)"; fi
}

# place_ardour_main LOG: Ardour's main window (ARDMAIN) 1400x900 at the screen's top left corner,
# until it is there (a window the window manager has not placed yet ignores the first move)
place_ardour_main() {
  for _ in $(seq 10); do
    xdotool windowactivate --sync "$ARDMAIN" > /dev/null 2>&1 || true
    xdotool windowsize "$ARDMAIN" 1400 900 2> /dev/null || true; xdotool windowmove "$ARDMAIN" 0 0 2> /dev/null || true
    sleep 0.5; win_origin "$ARDMAIN"
    [ "$EDX" -lt 10 ] && [ "$EDY" -lt 40 ] && [ "$EDW" = 1400 ] && return 0
  done
  echo "main window not placed: $EDX,$EDY ${EDW}x$EDH" >> "$1"
}

# strip_menu LOG SHOT [Y]: the Mixer (the "Mix" button of the placed main window), then a right click on
# the strip's Vemlor entry, again when no menu opens (the window placed late); sets MENUS to the open
# menus, fails when none opened. SHOT: a screenshot of the Mixer before the click. Y: the entry's height
# on the screen, 235 for the strip's first (the Lua tool inserts Vemlor there), 258 for one after the
# fader (insert_vemlor_ardour puts it there).
strip_menu() {
  local try
  MENUS=""
  for try in 1 2 3; do
    place_ardour_main "$1"
    xdotool mousemove 1379 92 click 1; sleep 2
    shot "$2"
    xdotool mousemove 346 "${3:-235}" click 3
    for _ in $(seq 25); do MENUS=$(ardour_menus); [ -n "$MENUS" ] && return 0; sleep 0.2; done
    echo "no processor menu at try $try" >> "$1"
  done
  return 1
}

# pick_last_strip_preset DIR: from the Mixer strip's Vemlor entry, the last item of its Presets
# submenu (the one user preset) picked by keyboard: Home (Presets), Right (its submenu), End, then
# Return once the highlighted item is checked to be the submenu's last. Screenshots DIR/mixer.png
# and DIR/menu.png; log lines in DIR/log. Fails with the reason on stdout.
pick_last_strip_preset() {
  local dir="$1" sub picked
  strip_menu "$dir/log" "$dir/mixer.png" || { echo "NO PROCESSOR MENU (see $dir/mixer.png)"; return 1; }
  xdotool key Home; sleep 0.3; xdotool key Right; sleep 0.6; xdotool key End; sleep 0.4
  MENUS=$(ardour_menus)
  shot "$dir/menu.png"
  sub=$(tail -1 <<< "$MENUS")
  [ "$(wc -l <<< "$MENUS")" -ge 2 ] || { echo "NO PRESETS SUBMENU (see $dir/menu.png)"; xdotool key Escape Escape; return 1; }
  picked=$(last_item_highlighted "$dir/menu.png" "$sub")
  [ "$picked" = yes ] || { echo "PRESET NOT HIGHLIGHTED: $picked (see $dir/menu.png)"; xdotool key Escape Escape; return 1; }
  xdotool key Return
}

# insert_vemlor_ardour LOG DIR: Vemlor inserted from the plug-in selector, as a user does: the Mixer,
# a double click in the strip's empty processor box (below its fader), the offer to scan plug-ins
# declined (Escape; the bundle is scanned already), "Vemlor" searched, its row double-clicked, "Insert
# Plugin(s)". Ardour's default preferences open the new instance's window: sets EDWIN to it, fails when
# none opened. Screenshots DIR/selector.png (Vemlor to be inserted) and DIR/inserted.png.
insert_vemlor_ardour() {
  local log="$1" dir="$2" w=""
  EDWIN=""
  place_ardour_main "$log"
  xdotool mousemove 1379 92 click 1; sleep 2
  xdotool mousemove 342 320 click --repeat 2 --delay 80 1
  for _ in $(seq 25); do
    w=$(client_window "Discover VST Plugins?") && { xdotool windowactivate --sync "$w" > /dev/null 2>&1; xdotool key Escape; echo "declined the scan" >> "$log"; }
    client_window "Plugin Selector" > /dev/null && break
    sleep 0.2
  done
  w=$(client_window "Plugin Selector") || { echo "no plug-in selector" >> "$log"; return 1; }
  xdotool windowactivate --sync "$w" > /dev/null 2>&1; sleep 0.5
  win_origin "$w"
  # the search entry, the first row of the list, the insert button (client area of the selector)
  xdotool mousemove $((EDX + 195)) $((EDY + 419)) click 1; sleep 0.3
  xdotool type --delay 40 Vemlor; sleep 1.5
  xdotool mousemove $((EDX + 91)) $((EDY + 54)) click --repeat 2 --delay 80 1; sleep 1
  shot "$dir/selector.png"
  xdotool mousemove $((EDX + 777)) $((EDY + 629)) click 1
  for _ in $(seq 50); do EDWIN=$(client_window "Vemlor track: Vemlor*") && break; sleep 0.2; done
  [ -n "$EDWIN" ] || { echo "no Vemlor window after the insert" >> "$log"; return 1; }
  sleep 1; shot "$dir/inserted.png"
}

# qtractor_state SESSION: identity=KIND,INDEX,MODIFIED,NAME morph=M of the Vemlor state in a saved
# qtractor session (qtractor-state show)
qtractor_state() { "$HARNESS_DIR/qtractor-state" show "$1"; }
