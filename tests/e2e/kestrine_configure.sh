#!/usr/bin/env bash
# KESTRINE in a real terminal (tmux, 80x25) against halvern-sim's Kestrine board on a
# pseudo-terminal, paced like a cable: the mode and frequency chosen in KESTRINE's dialogs must
# become the receiver's state in the simulator (its status file and its stderr lines); at a
# data rate the board does not run at, the configuration fails and nothing changes.
# Usage: kestrine_configure.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built KESTRINE halvern-sim

on_failure() {
  echo "--- receiver:"
  receiver
}
# Back at the main menu after a configuration.
expect_menu() {
  expect_text "MAIN MENU:"
  pane | grep -qF "SELECT RECEIVE" && fail "a dialog is still open"
}

serve kestrine --status-file="$work/receiver"
expect_receiver "receiver: WFM 98.500000 MHz"

start_tool KESTRINE "Kestrine(tm)"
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
# Enter in the frequency dialog sent the mode it already had: no line tells a state again.
repeated=$(grep '^receiver: ' "$work/sim.err" | uniq -d)
[ -z "$repeated" ] || fail "the simulator told a state that did not change: $repeated"

leave_tool 6

echo "kestrine_configure: all cases passed"
