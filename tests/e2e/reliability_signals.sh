#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT in the middle of a download and of live logging, the tools in tmux
# against halvern-sim: every record or log line written so far is in the file, whole, nothing
# after it; the program ends with 128 + the signal's number; the terminal is as it was (modes,
# cursor, normal screen). The terminal closed for real (tmux kill-session) ends the run the
# same way, and so does Ctrl-C typed at the keyboard (a key in the raw terminal, taken as SIGINT).
# Usage: reliability_signals.sh BIN_DIR
set -uo pipefail

bin=$(cd "${1:?usage: reliability_signals.sh BIN_DIR}" && pwd) || exit 1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 77; }
for program in TRACEL20 RIVDL_20 MARDOCK halvern-sim; do
  [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is not built"; exit 1; }
done

work=$(mktemp -d)
sockets=()
sock=
sim_pid=
cleanup() {
  for s in "${sockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

t() { tmux -L "$sock" "$@"; }
pane() { t capture-pane -p 2>/dev/null; }
fail() {
  echo "FAIL: $case: $*"
  echo "--- pane:"
  pane
  echo "--- simulator:"
  cat "$work/sim.err" 2>/dev/null
  exit 1
}
wait_for() { # text seconds
  for _ in $(seq $(( ${2:-5} * 20 ))); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
expect_text() { wait_for "$1" "${2:-5}" || fail "the pane never showed '$1'"; }
lines() { if [ -e "$1" ]; then wc -l <"$1"; else echo 0; fi; }
wait_lines() { # file count seconds
  for _ in $(seq $(( $3 * 20 ))); do [ "$(lines "$1")" -ge "$2" ] && return 0; sleep 0.05; done
  fail "$1 never reached $2 lines"
}

serve() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  rm -f "$work/line"
  "$bin/halvern-sim" "$@" --pace --link="$work/line" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
  [ -e "$work/line" ] || fail "halvern-sim made no line"
}

# A shell in a fresh pane; the tool runs in it between two records of the terminal's modes,
# and the shell shows its exit status.
start_tool() { # program
  sock=halvern-reliability-signals-$$-${#sockets[@]}
  sockets+=("$sock")
  tool=$1
  rm -f "$work/before" "$work/after"
  t -f /dev/null new-session -d -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$work PS1='$ ' bash --norc --noprofile"
  t set-option -g status off
  t send-keys "cd $work; clear; stty -g >before; echo BEFORE; HALVERN_COM1=$work/line TERM=tmux-256color $bin/$tool; echo \"rc=\$?\"; stty -g >after" Enter
  expect_text "(tm)"
  t send-keys Space
  expect_text "MAIN MENU:"
  tool_pid=$(pgrep -x "$tool" -P "$(t display -p '#{pane_pid}')")
  [ -n "$tool_pid" ] || fail "$tool's process was not found"
}
expect_restored() { # exit status
  expect_text "rc=$1"
  echo "$case: exit status $1"
  [ "$(t display -p '#{alternate_on}')" = 0 ] || fail "the program's screen is still shown"
  [ "$(t display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  for _ in $(seq 50); do [ -s "$work/after" ] && break; sleep 0.05; done
  cmp -s "$work/before" "$work/after" || fail "the terminal's modes differ after the program"
  pane | grep -qF BEFORE || fail "what the shell showed before the program is gone"
  t kill-server
}
whole_lines() { # file pattern
  [ -s "$1" ] || fail "$1 is empty"
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$1 ends in a partial line"
  grep -qvE "$2" "$1" && fail "$1 has a line that is not a whole record: $(grep -vE "$2" "$1" | head -1)"
  return 0
}
number() { case $1 in TERM) echo 15 ;; HUP) echo 1 ;; INT) echo 2 ;; esac; }

awk 'BEGIN { for (i = 0; i < 2000; i++) printf "%d,%d\n", 145000000 + i * 12500, i + 1 }' \
  >"$work/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/memories.csv" >"$work/expected.dat"
log_line='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'
sequence=$(awk 'BEGIN { for (i = 0; i < 400; i++) printf "%s%d", i ? "," : "", 146000000 + int(i / 2) * 25000 }')

# The records in the file are the table's first ones, every one of them.
expect_table_prefix() { # file at-least
  local n
  n=$(lines "$1")
  [ "$n" -ge "$2" ] || fail "$n records in the file, $2 were there before the signal"
  head -"$n" "$work/expected.dat" | cmp -s - "$1" || fail "the file is not the table's first $n records"
}

for signal in TERM HUP INT; do
  # --- A download. ---
  case="TRACEL20 download, SIG$signal"
  rm -f "$work/FREQ.DAT"
  serve tracelle --memory-file="$work/memories.csv"
  start_tool TRACEL20
  t send-keys 3 y
  wait_lines "$work/FREQ.DAT" 20 20
  before=$(lines "$work/FREQ.DAT")
  kill -"$signal" "$tool_pid"
  expect_restored $(( 128 + $(number "$signal") ))
  expect_table_prefix "$work/FREQ.DAT" "$before"

  # --- Live logging: what the log area showed is in the file. ---
  case="TRACEL20 logging, SIG$signal"
  rm -f "$work/FREQ.DAT"
  serve tracelle --log-sequence="$sequence"
  start_tool TRACEL20
  t send-keys 4
  wait_lines "$work/FREQ.DAT" 5 20
  pane | grep -E '^[0-9]{4}\.[0-9]{6} MHz ' | sed 's/ *$//' >"$work/shown"
  kill -"$signal" "$tool_pid"
  expect_restored $(( 128 + $(number "$signal") ))
  whole_lines "$work/FREQ.DAT" "$log_line"
  [ -s "$work/shown" ] || fail "the log area showed no line"
  while read -r shown; do
    grep -qxF -- "$shown" "$work/FREQ.DAT" || fail "'$shown' was shown but is not in the file"
  done <"$work/shown"
done

# --- RIVDL_20 and MARDOCK downloads: the count on the screen, or the records, are in the file. ---
case="RIVDL_20 download, SIGTERM"
serve rivelon --memories-per-bank=100 --log-entries=0
start_tool RIVDL_20
t send-keys 3 y
expect_text "Downloaded Record:" 10
wait_lines "$work/MEMORY.TXT" 10 20
shown=$(pane | sed -n 's/^ *Downloaded Record:  \([0-9][0-9]*\) *$/\1/p')
kill -TERM "$tool_pid"
expect_restored 143
[ "$(lines "$work/MEMORY.TXT")" -ge "${shown:-1}" ] ||
  fail "the screen counted $shown records, the file has $(lines "$work/MEMORY.TXT")"
whole_lines "$work/MEMORY.TXT" \
  '^[0-9]{2},[0-9]{3},[0-9]{4}\.[0-9]{6},[0-9]{5},[0-9]{2},[0-9],[0-9]{2}:[0-9]{2}:[0-9]{2},[A-Z]{3},[0-9]{2}-[0-9]{2}-[0-9]{4},[0-9]{2}:[0-9]{2}\.[0-9]{2}[NS],[0-9]{3}:[0-9]{2}\.[0-9]{2}[EW]$'

case="MARDOCK download, SIGINT"
rm -f "$work/FREQ.DAT"
serve mardock --memory-file="$work/memories.csv"
start_tool MARDOCK
t send-keys 5 y
wait_lines "$work/FREQ.DAT" 20 20
before=$(lines "$work/FREQ.DAT")
kill -INT "$tool_pid"
expect_restored 130
expect_table_prefix "$work/FREQ.DAT" "$before"

case="TRACEL20 download, Ctrl-C typed"
rm -f "$work/FREQ.DAT"
serve tracelle --memory-file="$work/memories.csv"
start_tool TRACEL20
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 20 20
before=$(lines "$work/FREQ.DAT")
t send-keys C-c
expect_restored 130
expect_table_prefix "$work/FREQ.DAT" "$before"

# --- The terminal closed: tmux kill-session hangs up the pane. A shell that outlives the hang-up
# keeps the program's exit status. ---
for action in 3y 4; do
  case="TRACEL20 key $action, terminal closed"
  rm -f "$work/FREQ.DAT" "$work/rc"
  if [ "$action" = 4 ]; then
    serve tracelle --log-sequence="$sequence"
  else
    serve tracelle --memory-file="$work/memories.csv"
  fi
  sock=halvern-reliability-signals-$$-${#sockets[@]}
  sockets+=("$sock")
  t -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$work' && exec bash -c 'trap \"\" HUP; env HALVERN_COM1=$work/line TERM=tmux-256color $bin/TRACEL20; echo \$? >$work/rc'"
  t set-option -g status off
  expect_text "(tm)"
  t send-keys Space
  expect_text "MAIN MENU:"
  t send-keys "${action:0:1}"
  [ ${#action} -gt 1 ] && t send-keys "${action:1}"
  wait_lines "$work/FREQ.DAT" 5 20
  before=$(lines "$work/FREQ.DAT")
  t kill-session
  for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.05; done
  [ "$(cat "$work/rc" 2>/dev/null)" = 129 ] || fail "the exit status is '$(cat "$work/rc" 2>/dev/null)', not 129"
  echo "$case: exit status 129"
  if [ "$action" = 4 ]; then
    whole_lines "$work/FREQ.DAT" "$log_line"
    [ "$(lines "$work/FREQ.DAT")" -ge "$before" ] || fail "log lines were lost"
  else
    expect_table_prefix "$work/FREQ.DAT" "$before"
  fi
  t kill-server 2>/dev/null
done

echo "reliability_signals: all cases passed"
