#!/usr/bin/env bash
# The cable pulled in the middle of an exchange and plugged in again, each tool in tmux against
# halvern-sim (which closes its end of the pseudo-terminal and removes the link; SIGUSR2 makes a
# new line and moves the link to it). COMMUNICATION ERROR follows once the attempts have timed
# out, the file is closed and holds whole records only, and the same tool run, without a
# restart, downloads (logs, configures) again once the line is back. What stderr tells at exit
# is the port's state then: nothing once it works again, the reason while it is unplugged.
# Usage: reliability_unplug.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim

unplug() { kill -USR1 "$sim_pid"; }
# Plugged in again: a new line behind the link.
replug() {
  kill -USR2 "$sim_pid"
  for _ in $(seq 100); do [ -e "$work/line" ] && return 0; sleep 0.05; done
  fail "halvern-sim made no new line"
}
# Waits for the link to go (the simulator's end closed), then for COMMUNICATION ERROR; tells
# how long that took.
expect_communication_error() { # tool seconds
  for _ in $(seq 400); do [ -e "$work/line" ] || break; sleep 0.05; done
  [ -e "$work/line" ] && fail "the line was never unplugged"
  local start=$EPOCHREALTIME
  expect_text "COMMUNICATION ERROR" "$2"
  echo "$1: COMMUNICATION ERROR $(awk -v s="$start" -v e="$EPOCHREALTIME" \
    'BEGIN { printf "%.1f", e - s }') s after the unplug"
}

# The tool's process is the one started, and it holds no output file open.
expect_same_run_file_closed() { # file
  kill -0 "$tool_pid" 2>/dev/null || fail "$tool is no longer running"
  ls -l "/proc/$tool_pid/fd" 2>/dev/null | grep -qF "$1" && fail "$1 is still open"
  return 0
}
frequency_record='^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'

# --- TRACEL20's download: the line dies at a known byte, inside memory 40's first request when
# no request had to be sent again (a loaded machine may need a retry or two). ---
awk 'BEGIN { for (i = 0; i < 150; i++) printf "%d,%d\n", 144000000 + i * 12500, i + 1 }' \
  >"$work/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/memories.csv" >"$work/expected.dat"
# The identification request is 7 bytes, each memory's two requests 18.
serve tracelle --memory-file="$work/memories.csv" --unplug-after=$(( 7 + 18 * 40 + 5 ))
start_tool TRACEL20
t send-keys 3 y
expect_communication_error TRACEL20 10
first=$(lines "$work/FREQ.DAT")
[ "$first" -ge 1 ] && [ "$first" -le 40 ] || fail "$first records before the unplug, not 1 to 40"
head -"$first" "$work/expected.dat" | cmp -s - "$work/FREQ.DAT" ||
  fail "FREQ.DAT is not the first $first memories: $(diff <(head -"$first" "$work/expected.dat") "$work/FREQ.DAT" | head -3)"
t send-keys Space
expect_text "MAIN MENU:"
expect_same_run_file_closed FREQ.DAT
replug
t send-keys 3 y
expect_text "Download complete!" 30
t send-keys Space
expect_text "MAIN MENU:"
cat <(head -"$first" "$work/expected.dat") "$work/expected.dat" | cmp -s - "$work/FREQ.DAT" ||
  fail "after the replug FREQ.DAT is not the $first records and the whole table"
expect_same_run_file_closed FREQ.DAT
leave_tool 5
# The reason at exit is the port's as it stands: it works again, so there is none.
grep -qF "COM1 ($work/line)" "$work/TRACEL20.err" &&
  fail "a line that works again is reported at exit: $(cat "$work/TRACEL20.err")"
rm -f "$work/FREQ.DAT"

# --- TRACEL20's live logging: unplugged while it polls. ---
serve tracelle --log-sequence=145000000,145012500,145025000,145037500,145050000
start_tool TRACEL20
t send-keys 4
wait_lines "$work/FREQ.DAT" 5 10
unplug
expect_communication_error "TRACEL20 logging" 10
logged=$(lines "$work/FREQ.DAT")
t send-keys Space
expect_text "MAIN MENU:"
expect_same_run_file_closed FREQ.DAT
replug
# A new run of the logging starts from nothing: the recorder's last frequency is logged again.
t send-keys 4
wait_lines "$work/FREQ.DAT" $(( logged + 1 )) 10
t send-keys Escape
expect_text "MAIN MENU:"
expect_same_run_file_closed FREQ.DAT
whole_lines "$work/FREQ.DAT" \
  '^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'
tail -1 "$work/FREQ.DAT" | grep -q '^0145\.050000 ' || fail "the logging after the replug did not log"
leave_tool 5
rm -f "$work/FREQ.DAT"

# --- RIVDL_20: unplugged by hand while the memories come in. ---
serve rivelon --banks=30,0,0,0,0,0,0,0,0,0 --log-entries=0
start_tool RIVDL_20
t send-keys 3 y
wait_lines "$work/MEMORY.TXT" 10 20
unplug
expect_communication_error RIVDL_20 30
first=$(lines "$work/MEMORY.TXT")
t send-keys Space
expect_text "MAIN MENU:"
expect_same_run_file_closed MEMORY.TXT
replug
t send-keys 3 y
expect_text "Download complete!" 60
t send-keys Space
expect_text "MAIN MENU:"
expect_same_run_file_closed MEMORY.TXT
[ "$(lines "$work/MEMORY.TXT")" -eq $(( first + 30 )) ] ||
  fail "MEMORY.TXT has $(lines "$work/MEMORY.TXT") lines, not $first and 30"
whole_lines "$work/MEMORY.TXT" \
  '^[0-9]{2},[0-9]{3},[0-9]{4}\.[0-9]{6},[0-9]{5},[0-9]{2},[0-9],[0-9]{2}:[0-9]{2}:[0-9]{2},[A-Z]{3},[0-9]{2}-[0-9]{2}-[0-9]{4},[0-9]{2}:[0-9]{2}\.[0-9]{2}[NS],[0-9]{3}:[0-9]{2}\.[0-9]{2}[EW]$'
# What came through before the unplug is the same as the same memories downloaded in full.
cmp -s <(head -"$first" "$work/MEMORY.TXT") <(tail -30 "$work/MEMORY.TXT" | head -"$first") ||
  fail "the lines before the unplug differ from the full download"
# Unplugged again at the end: the exit tells why the port does not work now.
unplug
for _ in $(seq 100); do [ -e "$work/line" ] || break; sleep 0.05; done
t send-keys 3 y
expect_communication_error RIVDL_20 30
t send-keys Space
expect_text "MAIN MENU:"
leave_tool 4
[ "$(cat "$work/RIVDL_20.err")" = "COM1 ($work/line): No such file or directory" ] ||
  fail "the missing line is not reported on stderr as it stands: $(cat "$work/RIVDL_20.err")"

# --- MARDOCK: the same. ---
serve mardock --memories=150
start_tool MARDOCK
t send-keys 5 y
wait_lines "$work/FREQ.DAT" 20 20
unplug
expect_communication_error MARDOCK 30
first=$(lines "$work/FREQ.DAT")
t send-keys Space
expect_text "MAIN MENU:"
expect_same_run_file_closed FREQ.DAT
replug
t send-keys 5 y
expect_text "Download complete!" 60
t send-keys Space
expect_text "MAIN MENU:"
expect_same_run_file_closed FREQ.DAT
[ "$(lines "$work/FREQ.DAT")" -eq $(( first + 150 )) ] ||
  fail "FREQ.DAT has $(lines "$work/FREQ.DAT") lines, not $first and 150"
whole_lines "$work/FREQ.DAT" "$frequency_record"
cmp -s <(head -"$first" "$work/FREQ.DAT") <(tail -150 "$work/FREQ.DAT" | head -"$first") ||
  fail "the records before the unplug differ from the full download"
leave_tool 6
rm -f "$work/FREQ.DAT"

# --- KESTRINE: the mode sent into a dead line, then again once it is back. ---
serve kestrine --status-file="$work/receiver" --quiet
start_tool KESTRINE
unplug
for _ in $(seq 100); do [ -e "$work/line" ] || break; sleep 0.05; done
t send-keys 4 1
expect_text "COMMUNICATION ERROR" 10
t send-keys Space
expect_text "MAIN MENU:"
status_row | grep -qF "NFM" || fail "the old mode is not back after the failure"
replug
t send-keys 4 1
for _ in $(seq 100); do
  [ "$(cat "$work/receiver" 2>/dev/null)" = "receiver: AM 162.550000 MHz" ] && break
  sleep 0.05
done
[ "$(cat "$work/receiver" 2>/dev/null)" = "receiver: AM 162.550000 MHz" ] ||
  fail "the receiver did not take AM after the replug: $(cat "$work/receiver" 2>/dev/null)"
expect_text "MAIN MENU:"
status_row | grep -qF " AM" || fail "the status bar does not show AM"
leave_tool 6

echo "reliability_unplug: all cases passed"
