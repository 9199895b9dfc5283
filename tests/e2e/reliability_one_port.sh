#!/usr/bin/env bash
# Two programs on one port, as when a second TRACEL20 (or a terminal program) is started on the
# instrument's line: the first keeps its line and logs on undisturbed; the second finds the port
# taken and behaves as with nothing attached (COMMUNICATION ERROR); a third that ends meanwhile
# says why at exit; once the first has ended, the second's next download takes the line and
# completes, and the second has nothing to tell at exit. halvern-sim serves
# on behind the locked line. The first program's lock file keeps the others out and names it;
# behind it, run as root, the flock (root may open a tty in exclusive mode); run as nobody, the
# tty's exclusive mode.
# Usage: reliability_one_port.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 halvern-sim

chmod 755 "$work"  # the second program may run as another user, and read the first's lock
log_record='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'

# TRACEL20 in a pane of its own, in a folder of its own (its file and stderr there).
start_named() { # name [command prefix] [program]
  mkdir -p "$work/$1"
  chmod 777 "$work/$1"
  new_pane "cd '$work/$1' && ${2:-} env HALVERN_COM1='$work/line' TERM=tmux-256color '${3:-$bin/TRACEL20}' 2>'$work/$1/err'; echo rc=\$?; sleep 60"
  past_title
}
leave_named() { # exit key
  t send-keys "$1"
  expect_text "EXIT TO DOS"
  t send-keys y
  expect_text "rc=0"
}

one_case() { # the second TRACEL20: command prefix, program
  serve tracelle --memories=20 \
    --log-sequence=145000000,145000000,145012500,145012500,145025000,145025000,145037500,145037500
  # Anyone may open the line; where the second runs as another user, only the first program's
  # exclusive mode keeps it out.
  chmod 666 "$(readlink -f "$work/line")"
  start_named first
  first_sock=$sock
  tool=TRACEL20
  find_tool_pid
  first_pid=$tool_pid
  t send-keys 4
  wait_lines "$work/first/FREQ.DAT" 2 10

  start_named second "$1" "$2"
  second_sock=$sock
  t send-keys 3 y
  expect_text "COMMUNICATION ERROR" 15
  t send-keys Space
  expect_text "MAIN MENU:"
  [ -e "$work/second/FREQ.DAT" ] && fail "the second program made a file from the first's line"
  # A third one that gives up while the first still holds the line says why at exit.
  start_named third "$1" "$2"
  t send-keys 3 y
  expect_text "COMMUNICATION ERROR" 15
  t send-keys Space
  leave_named 5
  [ "$(cat "$work/third/err")" = "COM1 ($work/line): in use by another program (PID $first_pid)" ] ||
    fail "the third program's stderr: $(cat "$work/third/err")"

  sock=$first_sock
  pane | grep -qF "COMMUNICATION ERROR" && fail "the first program lost its line to the second"
  sleep 0.5
  t send-keys Escape
  expect_text "MAIN MENU:"
  whole_lines "$work/first/FREQ.DAT" "$log_record"
  [ "$(lines "$work/first/FREQ.DAT")" -eq 4 ] ||
    fail "the first program's log is not the four frequencies: $(cat "$work/first/FREQ.DAT")"
  leave_named 5
  [ -s "$work/first/err" ] && fail "the first program reports: $(cat "$work/first/err")"

  # The line is free now: the second program's next download takes it.
  sock=$second_sock
  t send-keys 3 y
  expect_text "Download complete!" 30
  t send-keys Space
  [ "$(lines "$work/second/FREQ.DAT")" -eq 20 ] || fail "the second download is not whole"
  leave_named 5
  # It had the line at the end: nothing to tell at exit.
  [ -s "$work/second/err" ] && fail "the second program's stderr: $(cat "$work/second/err")"
  rm -rf "$work/first" "$work/second" "$work/third"
}

case="two programs as root"
one_case "" ""
echo "passed: $case"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  case="the second program as nobody"
  cp "$bin/TRACEL20" "$work/TRACEL20"
  chmod 755 "$work/TRACEL20"
  one_case "setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups" "$work/TRACEL20"
  echo "passed: $case"
fi

echo "reliability_one_port: all cases passed"
