#!/usr/bin/env bash
# Serial devices that cannot be opened: missing, a directory, not allowed to the user (the
# program run as nobody against a pseudo-terminal that belongs to root, and against a device
# of the dialout group, where the reason adds the hint). The program runs as
# with no instrument there: its exchanges time out and end in COMMUNICATION ERROR, it goes on
# to its exit, and once the terminal is restored the reason stands on stderr, once.
# Usage: reliability_devices.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 KESTRINE halvern-sim

chmod 755 "$work"  # the program may run as another user
# Lines as long as the terminal's width are joined: a reason on stderr may be longer.
pane() { t capture-pane -p -J 2>/dev/null; }

# The program in a shell of a fresh pane, COM1 on the given device; its stderr goes to the
# terminal, as a person would see it.
start_in_shell() { # program (a name in the bin dir, or a path) device [command prefix]
  local program=$1
  [[ $program == */* ]] || program=$bin/$program
  start_shell
  t send-keys "cd $work; clear; ${3:-} env HALVERN_COM1=$2 TERM=tmux-256color $program; echo \"rc=\$?\"" Enter
  expect_text "(tm)"
  pane | grep -qF -- "$2" && fail "the reason shows while the program runs"
  past_title
}
# Out through the exit confirmation: status 0, the reason after the restored screen, once.
expect_reason_at_exit() { # exit key, reason
  t send-keys "$1"
  expect_text "EXIT TO DOS"
  t send-keys y
  expect_text "rc=0"
  [ "$(t display -p '#{alternate_on}')" = 0 ] || fail "the program's screen is still shown"
  [ "$(pane | grep -cF -- "$2")" = 1 ] ||
    fail "stderr does not say '$2' once: $(pane | grep -v '^$')"
  t kill-server
}
# A download into nothing: COMMUNICATION ERROR, back to the menu, no file.
expect_download_fails() {
  t send-keys 3 y
  expect_text "COMMUNICATION ERROR" 10
  t send-keys Space
  expect_text "MAIN MENU:"
  [ -e "$work/FREQ.DAT" ] && fail "a file was created although nothing identified itself"
  return 0
}

case="a missing device"
start_in_shell TRACEL20 "$work/ttyUSB7"
expect_download_fails
expect_download_fails  # tried again at the next use, with the same outcome
expect_reason_at_exit 5 "COM1 ($work/ttyUSB7): No such file or directory"

case="a directory"
mkdir "$work/serial"
start_in_shell TRACEL20 "$work/serial"
expect_download_fails
expect_reason_at_exit 5 "COM1 ($work/serial): Is a directory"

case="a directory, KESTRINE"
start_in_shell KESTRINE "$work/serial"
t send-keys 4 1
expect_text "COMMUNICATION ERROR" 10
t send-keys Space
expect_text "MAIN MENU:"
status_row | grep -qF "NFM" || fail "the old mode is not back after the failure"
expect_reason_at_exit 6 "COM1 ($work/serial): Is a directory"

# Permission denied: the dialout hint only for a device of the dialout group, as serial ports
# are (a pseudo-terminal's link is not one); the hint's dash in plain ASCII outside UTF-8.
case="permission denied"
as_nobody=
if [ "$(id -u)" != 0 ]; then
  # As an ordinary user a device without permissions is enough.
  : >"$work/ttyS9"
  chmod 000 "$work/ttyS9"
  start_in_shell TRACEL20 "$work/ttyS9"
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  # Root opens anything: the program runs as nobody against a pseudo-terminal of root's.
  as_nobody="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups"
  "$bin/halvern-sim" tracelle --link="$work/ttyS9" >/dev/null 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/ttyS9" ] && break; sleep 0.05; done
  [ -e "$work/ttyS9" ] || fail "halvern-sim made no line"
  chmod 600 "$(readlink -f "$work/ttyS9")"
  # The build may lie in a directory only root can enter: nobody runs a copy from $work.
  cp "$bin/TRACEL20" "$work/TRACEL20"
  chmod 755 "$work/TRACEL20"
  start_in_shell "$work/TRACEL20" "$work/ttyS9" "$as_nobody env LANG=C.UTF-8"
else
  echo "skipped: $case (root opens any device, and setpriv or the user nobody is missing)"
  case=
fi
if [ -n "$case" ]; then
  expect_download_fails
  expect_reason_at_exit 5 "COM1 ($work/ttyS9): Permission denied"
  pane | grep -qF "dialout" && fail "the dialout hint for a device outside the dialout group"
fi

if [ -n "$as_nobody" ] && getent group dialout >/dev/null; then
  # A file of the dialout group that nobody may not open stands for a serial port: the open
  # fails on its permissions before any device would be reached.
  : >"$work/ttyS8"
  chgrp dialout "$work/ttyS8"
  chmod 660 "$work/ttyS8"
  for locale in C.UTF-8 C; do
    case="a dialout device, LANG=$locale"
    dash="—"
    [ "$locale" = C ] && dash="-"
    start_in_shell "$work/TRACEL20" "$work/ttyS8" "$as_nobody env LANG=$locale"
    expect_download_fails
    expect_reason_at_exit 5 "COM1 ($work/ttyS8): Permission denied $dash is the user in the dialout group?"
  done
else
  echo "skipped: a dialout device (needs root, setpriv, the user nobody and the dialout group)"
fi

echo "reliability_devices: all cases passed"
