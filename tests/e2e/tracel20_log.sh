#!/usr/bin/env bash
# TRACEL20's live logging in a real terminal (tmux, 80x25) against halvern-sim's Tracelle on a
# pseudo-terminal, paced like a cable at 9600 bps. The recorder reports A A A B B A and then A
# for good: three lines appear in the log area and in FREQ.DAT, after the records a download
# put there; ESC returns to the menu and the file holds exactly the lines shown.
# Usage: tracel20_log.sh BIN_DIR
set -uo pipefail

bin=$(cd "${1:?usage: tracel20_log.sh BIN_DIR}" && pwd) || exit 1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 77; }
for program in TRACEL20 halvern-sim; do
  [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is not built"; exit 1; }
done

sock=halvern-tracel20-log-$$-0
runs=0
work=$(mktemp -d)
sim_pid=
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

t() { tmux -L "$sock" "$@"; }
pane() { t capture-pane -p; }
fail() {
  echo "FAIL: $*"
  echo "--- pane:"
  pane
  echo "--- simulator:"
  cat "$work/sim.err"
  exit 1
}
# Waits until the pane shows a text: up to $2 seconds (default 5).
wait_for() {
  local tries=$(( ${2:-5} * 20 ))
  for _ in $(seq "$tries"); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
expect_text() { wait_for "$1" "${2:-5}" || fail "the pane never showed '$1'"; }

# Serves a Tracelle with the given options on $work/line, replacing the one before.
serve() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  rm -f "$work/line"
  "$bin/halvern-sim" tracelle --pace --link="$work/line" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
  [ -e "$work/line" ] || fail "halvern-sim made no line"
}
# Starts TRACEL20 in a tmux session of its own and goes past its title screen. A new socket
# each time: a server still going down would take the new session with it.
start_tool() {
  t kill-server 2>/dev/null
  runs=$((runs + 1))
  sock=halvern-tracel20-log-$$-$runs
  t -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$work' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/TRACEL20'; sleep 30"
  t set-option -g status off
  expect_text "Tracelle(tm)"
  t send-keys Space
  expect_text "MAIN MENU:"
}
leave_tool() {
  t send-keys 5
  expect_text "EXIT TO DOS"
  t send-keys y
  for _ in $(seq 100); do
    pgrep -x TRACEL20 -P "$(t display -p '#{pane_pid}')" >/dev/null || break
    sleep 0.05
  done
  pane | grep -qF "MAIN MENU:" && fail "TRACEL20 did not end"
}

a=151625000
b=446006250
printf '146520000,127\n' >"$work/memories.csv"
serve --memory-file="$work/memories.csv" --log-sequence=$a,$a,$a,$b,$b,$a
start_tool

t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Download complete!" 10
t send-keys Space
expect_text "MAIN MENU:"

t send-keys 4
expect_text "<ESC> = suspend logging, and return to main menu"
expect_text "0446.006250 MHz"
sleep 0.5  # long enough for many more reports of the same frequency
pane >"$work/pane.txt"
t send-keys Escape
expect_text "MAIN MENU:" 2

stamp='(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}'
mapfile -t lines <"$work/FREQ.DAT"
[ "${#lines[@]}" -eq 4 ] || fail "FREQ.DAT holds ${#lines[@]} lines: $(cat "$work/FREQ.DAT")"
[ "${lines[0]}" = '"0146.520000",00127' ] || fail "the downloaded record is gone: ${lines[0]}"
for i in 1 2 3; do
  echo "${lines[$i]}" | grep -qE "^[0-9]{4}\.[0-9]{6} MHz     $stamp\$" || fail "line $i: '${lines[$i]}'"
done
[ "${lines[1]:0:11}${lines[2]:0:11}${lines[3]:0:11}" = "0151.6250000446.0062500151.625000" ] ||
  fail "logged $(cut -c1-11 "$work/FREQ.DAT" | tr '\n' ' ')"
# The log area starts on screen row 3 and holds the same lines.
for i in 1 2 3; do
  row=$(sed -n "$((i + 2))p" "$work/pane.txt")
  [ "${row%"${row##*[! ]}"}" = "${lines[$i]}" ] || fail "row $((i + 2)) shows '$row'"
done
sed -n 6p "$work/pane.txt" | grep -q '[^ ]' && fail "a fourth line was shown"
leave_tool

echo "tracel20_log: all cases passed"
