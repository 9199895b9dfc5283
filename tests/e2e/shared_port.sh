#!/usr/bin/env bash
# A good neighbour on a shared PC. A tool holds its line only while an action uses it: at its
# menu it has no descriptor of the device (read from /proc) and no lock file, so two tools on
# one port take turns downloading, while TRACEL20's logging holds the line throughout; a network
# port's connection ends likewise and ser2net lets go of its device. Another serial program's
# UUCP lock file (cu's) keeps the tool out and is named at exit; a stale one is removed; the
# system console (a console list pointed at the line) is never opened. HALVERN_KEEP_PORT=1 keeps
# the line from the first action to the end.
# Usage: shared_port.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 halvern-sim

on_failure() {
  echo "--- tool's stderr:"
  cat "$work/$tool.err" 2>/dev/null
  echo "--- wire trace (last lines):"
  tail -n 10 "$work/trace" 2>/dev/null
}

log_record='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'
# A key wait of about two seconds lets the line go: not sooner, and soon after (a machine that
# the whole suite loads, QEMU guests included, has been seen later than five seconds).
let_go() { # pid
  sleep 1.5
  holds "$1" || fail "the tool let go of its line before its key wait had lasted"
  for _ in $(seq 200); do holds "$1" || return 0; sleep 0.05; done
  fail "the tool holds the line at its menu ($(grep -h State "/proc/$1/status"), waiting in" \
    "$(cat "/proc/$1/wchan" 2>/dev/null))"
}
download() { # the tool downloads from the main menu and is back there
  t send-keys 3 y
  expect_text "Download complete!" 20
  t send-keys Space
  expect_text "MAIN MENU:"
}
failed_download() {
  t send-keys 3 y
  expect_text "COMMUNICATION ERROR" 15
  t send-keys Space
  expect_text "MAIN MENU:"
}
leave() { # the tool's exit, and its stderr then
  leave_tool 5
  exit_report=$(cat "$work/$tool.err")
}

case="a tool at its menu holds nothing"
serve tracelle --memories=20
tool_env="HALVERN_TRACE=$work/trace"
start_tool TRACEL20
holds "$tool_pid" && fail "the tool holds the line at its menu before any action"
t send-keys 3 y
expect_text "Download complete!" 20
holds "$tool_pid" || fail "the tool let go of the line before its dialog had waited"
ls "$work/locks" | grep -q . || fail "no lock file while the line is held"
t send-keys Space
expect_text "MAIN MENU:"
let_go "$tool_pid"
ls "$work/locks" | grep -q . && fail "a lock file is left at the menu: $(ls "$work/locks")"
grep -qF "COM1 # took $work/line" "$work/trace" || fail "the trace does not tell the taking"
grep -qF "COM1 # let go of $work/line" "$work/trace" || fail "the trace does not tell the letting go"
download
[ "$(lines "$work/FREQ.DAT")" -eq 40 ] || fail "the second download is not whole"
leave
[ -z "$exit_report" ] || fail "stderr: $exit_report"
rm -f "$work/FREQ.DAT" "$work/trace"
tool_env=
echo "passed: $case"

# DTR and RTS rise at every take: HALVERN_KEEP_PORT=1 holds the line from the first action
# through the key waits at the menu, the next download included, until the tool ends.
case="HALVERN_KEEP_PORT keeps the line for the run"
serve tracelle --memories=20
tool_env="HALVERN_KEEP_PORT=1 HALVERN_TRACE=$work/trace"
start_tool TRACEL20
download
for _ in $(seq 16); do  # twice the key wait that lets go without it
  holds "$tool_pid" || fail "the tool let go of its line at its menu"
  sleep 0.25
done
ls "$work/locks" | grep -q . || fail "no lock file at the menu while the line is kept"
download
[ "$(lines "$work/FREQ.DAT")" -eq 40 ] || fail "the second download is not whole"
[ "$(grep -cF "COM1 # took $work/line" "$work/trace")" -eq 1 ] ||
  fail "the line was taken more than once: $(grep -F "COM1 #" "$work/trace")"
leave
[ -z "$exit_report" ] || fail "stderr: $exit_report"
ls "$work/locks" | grep -q . && fail "a lock file is left after the end: $(ls "$work/locks")"
grep -qF "COM1 # let go of $work/line" "$work/trace" || fail "the end does not let go"
rm -f "$work/FREQ.DAT" "$work/trace"
tool_env=
echo "passed: $case"

case="two tools on one port take turns"
serve tracelle --memories=20
mkdir -p "$work/a" "$work/b"
turn() { # folder: the tool there downloads
  sock=$1_sock
  sock=${!sock}
  find_tool_pid
  download
  [ "$(( $(lines "$work/$1/FREQ.DAT") % 20 ))" -eq 0 ] || fail "a download in $1 is not whole"
  let_go "$tool_pid"
}
tool=TRACEL20
new_pane "cd '$work/a' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/TRACEL20'; sleep 60"
past_title
a_sock=$sock
new_pane "cd '$work/b' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/TRACEL20'; sleep 60"
past_title
b_sock=$sock
turn a
turn b
turn a
[ "$(lines "$work/a/FREQ.DAT")" -eq 40 ] && [ "$(lines "$work/b/FREQ.DAT")" -eq 20 ] ||
  fail "the turns left $(lines "$work/a/FREQ.DAT") and $(lines "$work/b/FREQ.DAT") lines"
echo "passed: $case"

case="logging holds the line throughout"
serve tracelle --log-sequence=145000000,145012500,145025000,145037500,145050000,145062500
start_tool TRACEL20
t send-keys 4
wait_lines "$work/FREQ.DAT" 1 10
for _ in $(seq 16); do
  holds "$tool_pid" || fail "the tool let go of its line while logging"
  sleep 0.25
done
t send-keys Escape
expect_text "MAIN MENU:"
whole_lines "$work/FREQ.DAT" "$log_record"
let_go "$tool_pid"
leave
rm -f "$work/FREQ.DAT"
echo "passed: $case"

case="a stale lock file"
serve tracelle --memories=20
stale=$(sh -c 'echo $$')  # a process that has ended
printf '%10d\n' "$stale" >"$work/locks/LCK..$(device | sed 's|^/dev/||; s|/|_|g')"
start_tool TRACEL20
download
[ "$(lines "$work/FREQ.DAT")" -eq 20 ] || fail "the download past a stale lock is not whole"
let_go "$tool_pid"
ls "$work/locks" | grep -q . && fail "the stale lock file is still there: $(ls "$work/locks")"
leave
[ -z "$exit_report" ] || fail "stderr: $exit_report"
rm -f "$work/FREQ.DAT"
echo "passed: $case"

case="the system console"
serve tracelle --memories=20
echo "tty0 $(device | sed 's|^/dev/||')" >"$work/consoles"
tool_env="HALVERN_CONSOLE_LISTS=$work/consoles"
start_tool TRACEL20
failed_download
holds "$tool_pid" && fail "the tool opened the console"
leave
[ "$exit_report" = "COM1 ($work/line): the system console; map COM1 to the instrument's port" ] ||
  fail "stderr: $exit_report"
[ -e "$work/FREQ.DAT" ] && fail "a file came from the console"
tool_env=
echo "passed: $case"

# cu writes its lock where the system keeps them; the tool looks there for this case alone.
if command -v cu >/dev/null && [ "$(id -u)" = 0 ]; then
  case="another serial program's lock file"
  serve tracelle --memories=20
  chmod 666 "$(device)"  # cu opens the line as the uucp user
  lock=/run/lock/LCK..$(basename "$(device)")
  new_pane "cu -l '$(device)' -s 9600; sleep 60"
  cu_sock=$sock
  expect_text "Connected."
  cu_pid=$(tr -d ' \n' <"$lock")
  tool_env="HALVERN_LOCK_DIRS=/run/lock"
  start_tool TRACEL20
  failed_download
  leave
  [ "$exit_report" = "COM1 ($work/line): in use by another program (PID $cu_pid)" ] ||
    fail "stderr: $exit_report"
  sock=$cu_sock
  t kill-server
  for _ in $(seq 40); do [ -e "$lock" ] || break; sleep 0.05; done
  [ -e "$lock" ] && [ "$(tr -d ' \n' <"$lock")" = "$cu_pid" ] && rm -f "$lock"
  tool_env=
  echo "passed: $case"
fi

# A network port lets go of its connection at the menu too, and the server of its device.
if command -v ser2net >/dev/null && command -v ss >/dev/null; then
  case="a network port at the menu"
  serve tracelle --memories=20
  serve_network "telnet(rfc2217),tcp"
  com1="rfc2217://127.0.0.1:$server_port"
  start_tool TRACEL20
  download
  sleep 1.5
  for _ in $(seq 100); do
    ss -Htn state established "dport = :$server_port" | grep -q . || break
    sleep 0.05
  done
  ss -Htn state established "dport = :$server_port" | grep -q . &&
    fail "the tool is still connected at its menu"
  for _ in $(seq 40); do holds "$server_pid" || break; sleep 0.05; done
  holds "$server_pid" && fail "ser2net still holds the device at the tool's menu"
  download
  [ "$(lines "$work/FREQ.DAT")" -eq 40 ] || fail "the download after the reconnection is not whole"
  leave
  [ -z "$exit_report" ] || fail "stderr: $exit_report"
  com1=
  stop_network
  echo "passed: $case"
fi

echo "shared_port: all cases passed"
