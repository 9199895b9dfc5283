#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT in the middle of a download and of live logging, the tools in tmux
# against halvern-sim: every record or log line written so far is in the file, whole, nothing
# after it; the program ends with 128 + the signal's number; the terminal is as it was (modes,
# cursor, normal screen). The terminal closed for real (tmux kill-session) ends the run the
# same way, and so does Ctrl-C typed at the keyboard (a key in the raw terminal, taken as SIGINT).
# Usage: reliability_signals.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 RIVDL_20 MARDOCK halvern-sim

# A shell in a fresh pane; the tool runs in it between two records of the terminal's modes,
# and the shell shows its exit status.
start_in_shell() { # program
  tool=$1
  start_shell
  t send-keys "cd $work; clear; stty -g >before; echo BEFORE; HALVERN_COM1=$work/line TERM=tmux-256color $bin/$tool; echo \"rc=\$?\"; stty -g >after" Enter
  past_title
  find_tool_pid
}
expect_ended() { # exit status
  expect_restored "$1"
  echo "$case: exit status $1"
  t kill-server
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
  start_in_shell TRACEL20
  t send-keys 3 y
  wait_lines "$work/FREQ.DAT" 20 20
  before=$(lines "$work/FREQ.DAT")
  kill -"$signal" "$tool_pid"
  expect_ended $(( 128 + $(number "$signal") ))
  expect_table_prefix "$work/FREQ.DAT" "$before"

  # --- Live logging: what the log area showed is in the file. ---
  case="TRACEL20 logging, SIG$signal"
  rm -f "$work/FREQ.DAT"
  serve tracelle --log-sequence="$sequence"
  start_in_shell TRACEL20
  t send-keys 4
  wait_lines "$work/FREQ.DAT" 5 20
  pane | grep -E '^[0-9]{4}\.[0-9]{6} MHz ' | sed 's/ *$//' >"$work/shown"
  kill -"$signal" "$tool_pid"
  expect_ended $(( 128 + $(number "$signal") ))
  whole_lines "$work/FREQ.DAT" "$log_line"
  [ -s "$work/shown" ] || fail "the log area showed no line"
  while read -r shown; do
    grep -qxF -- "$shown" "$work/FREQ.DAT" || fail "'$shown' was shown but is not in the file"
  done <"$work/shown"
done

# --- RIVDL_20 and MARDOCK downloads: the count on the screen, or the records, are in the file. ---
case="RIVDL_20 download, SIGTERM"
serve rivelon --memories-per-bank=100 --log-entries=0
start_in_shell RIVDL_20
t send-keys 3 y
expect_text "Downloaded Record:" 10
wait_lines "$work/MEMORY.TXT" 10 20
shown=$(pane | sed -n 's/^ *Downloaded Record:  \([0-9][0-9]*\) *$/\1/p')
kill -TERM "$tool_pid"
expect_ended 143
[ "$(lines "$work/MEMORY.TXT")" -ge "${shown:-1}" ] ||
  fail "the screen counted $shown records, the file has $(lines "$work/MEMORY.TXT")"
whole_lines "$work/MEMORY.TXT" \
  '^[0-9]{2},[0-9]{3},[0-9]{4}\.[0-9]{6},[0-9]{5},[0-9]{2},[0-9],[0-9]{2}:[0-9]{2}:[0-9]{2},[A-Z]{3},[0-9]{2}-[0-9]{2}-[0-9]{4},[0-9]{2}:[0-9]{2}\.[0-9]{2}[NS],[0-9]{3}:[0-9]{2}\.[0-9]{2}[EW]$'

case="MARDOCK download, SIGINT"
rm -f "$work/FREQ.DAT"
serve mardock --memory-file="$work/memories.csv"
start_in_shell MARDOCK
t send-keys 5 y
wait_lines "$work/FREQ.DAT" 20 20
before=$(lines "$work/FREQ.DAT")
kill -INT "$tool_pid"
expect_ended 130
expect_table_prefix "$work/FREQ.DAT" "$before"

case="TRACEL20 download, Ctrl-C typed"
rm -f "$work/FREQ.DAT"
serve tracelle --memory-file="$work/memories.csv"
start_in_shell TRACEL20
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 20 20
before=$(lines "$work/FREQ.DAT")
t send-keys C-c
expect_ended 130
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
  new_pane "cd '$work' && exec bash -c 'trap \"\" HUP; env HALVERN_COM1=$work/line TERM=tmux-256color $bin/TRACEL20; echo \$? >$work/rc'"
  past_title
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
