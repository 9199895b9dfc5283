#!/usr/bin/env bash
# KESTRINE in a real terminal (tmux, 80x25) against halvern-sim's Kestrine board on a
# pseudo-terminal, paced like a cable: the mode and frequency chosen in KESTRINE's dialogs must
# become the receiver's state in the simulator (its status file and its stderr lines); at a
# data rate the board does not run at, the configuration fails and nothing changes.
# Usage: kestrine_configure.sh BIN_DIR
set -uo pipefail

bin=$(cd "${1:?usage: kestrine_configure.sh BIN_DIR}" && pwd) || exit 1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 77; }
for program in KESTRINE halvern-sim; do
  [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is not built"; exit 1; }
done

sock=halvern-kestrine-configure-$$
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
  echo "--- receiver:"
  cat "$work/receiver" 2>/dev/null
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
status_row() { pane | sed -n 25p; }
receiver() { cat "$work/receiver" 2>/dev/null; }
# Waits until the simulator's receiver is in the given state.
expect_receiver() {
  for _ in $(seq 100); do
    [ "$(receiver)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the receiver is '$(receiver)', not '$1'"
}
# Back at the main menu after a configuration.
expect_menu() {
  expect_text "MAIN MENU:"
  pane | grep -qF "SELECT RECEIVE" && fail "a dialog is still open"
}

"$bin/halvern-sim" kestrine --pace --link="$work/line" --status-file="$work/receiver" \
  >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
[ -e "$work/line" ] || fail "halvern-sim made no line"
expect_receiver "receiver: WFM 98.500000 MHz"

t -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/KESTRINE'; sleep 30"
t set-option -g status off
expect_text "Kestrine(tm)"
t send-keys Space
expect_text "MAIN MENU:"
status_row | grep -qF "NFM" || fail "the status bar does not start at NFM"
# Nothing is sent at start-up.
[ "$(receiver)" = "receiver: WFM 98.500000 MHz" ] || fail "the receiver changed at start-up"

# AM in the mode dialog: the receiver follows with the tool's default frequency.
t send-keys 4
expect_text "SELECT RECEIVER MODE"
t send-keys 1
expect_receiver "receiver: AM 162.550000 MHz"
expect_menu
status_row | grep -qF " AM" || fail "the status bar does not show AM"

# A frequency in the receiver's gap is asked for again; a 12.5 kHz channel is taken.
t send-keys 5
expect_text "SELECT RECEIVE FREQUENCY"
field() { pane | sed -n 13p | cut -c34-46 | tr -d ' '; }
t send-keys 520
for _ in $(seq 100); do [ "$(field)" = 520 ] && break; sleep 0.05; done
[ "$(field)" = 520 ] || fail "the entry does not show in the field"
t send-keys Enter
for _ in $(seq 100); do [ -z "$(field)" ] && break; sleep 0.05; done
[ -z "$(field)" ] || fail "the rejected entry was not blanked"
pane | grep -qF "SELECT RECEIVE FREQUENCY" || fail "the rejected entry closed the dialog"
[ "$(receiver)" = "receiver: AM 162.550000 MHz" ] || fail "the rejected entry reached the receiver"
t send-keys 445.0125 Enter
expect_receiver "receiver: AM 445.012500 MHz"
expect_menu
status_row | grep -qF " 445.0125" || fail "the status bar does not show 445.0125"

# At 4800 bps the board hears nothing: a silent COMMUNICATION ERROR, the old mode kept.
t send-keys 2
expect_text "SELECT DATA RATE"
t send-keys 2
expect_text "MAIN MENU:"
t send-keys 4
expect_text "SELECT RECEIVER MODE"
t send-keys 3
expect_text "COMMUNICATION ERROR" 10
pane | grep -qF "CI-V address, and cables." || fail "the advice lines are missing"
t send-keys Space
expect_menu
status_row | grep -qF " AM" || fail "the old mode is not back after the failure"
[ "$(receiver)" = "receiver: AM 445.012500 MHz" ] || fail "the receiver changed at 4800 bps"

# Back at 9600: WFM, with Enter in the frequency dialog sending everything again.
t send-keys 2
expect_text "SELECT DATA RATE"
t send-keys 1
expect_text "MAIN MENU:"
t send-keys 4
expect_text "SELECT RECEIVER MODE"
t send-keys 3
expect_receiver "receiver: WFM 445.012500 MHz"
expect_menu
t send-keys 5
expect_text "SELECT RECEIVE FREQUENCY"
t send-keys 162.5375 Enter
expect_receiver "receiver: WFM 162.537500 MHz"
expect_menu
status_row | grep -qF "WFM" || fail "the status bar does not show WFM"
grep -qxF "receiver: WFM 162.537500 MHz" "$work/sim.err" ||
  fail "the simulator's stderr does not show the receiver's state"

t send-keys 6
expect_text "EXIT TO DOS"
t send-keys y
for _ in $(seq 100); do pgrep -x KESTRINE -P "$(t display -p '#{pane_pid}')" >/dev/null || break; sleep 0.05; done
pane | grep -qF "MAIN MENU:" && fail "KESTRINE did not end"

echo "kestrine_configure: all cases passed"
