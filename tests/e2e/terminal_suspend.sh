#!/usr/bin/env bash
# Ctrl-Z and SIGTSTP stop a tool as they stop any full-screen program: the terminal as it was
# before the program (normal screen, cursor, modes, the title from before) while the shell has
# it, and after `fg` the screen as it was, drawn anew. Stopped at the main menu, in the middle
# of a download (which goes on after it), and while FILE ERROR shows (its reason in the title
# again). Stopped in a download or within two seconds of a key wait, it holds nothing of its
# line (another program takes it) and takes it again after `fg`: the download goes on to
# exact records. The kernel discards a stop in an orphaned process group, so the pane runs a
# job-control shell and the tool in it. Ended while stopped, it leaves the terminal as it is.
# Usage: terminal_suspend.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 halvern-sim

# Stopped: the shell's prompt, the terminal's modes and title as before the program.
expect_stopped() {
  expect_text "Stopped" 5
  for _ in $(seq 100); do [[ $(ps -o stat= -p "$tool_pid") == T* ]] && break; sleep 0.05; done
  [[ $(ps -o stat= -p "$tool_pid") == T* ]] || fail "TRACEL20 is not stopped"
  [ "$(t display -p '#{alternate_on}')" = 0 ] || fail "the program's screen is still shown"
  [ "$(t display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  expect_title '^before$' 2
  t send-keys "stty -g >during; cmp -s before during && echo MODES-KEPT-$1" Enter
  expect_text "MODES-KEPT-$1"
}
# Stopped, the tool has let go of its line: no descriptor, no lock file, and another program
# opens and locks it (as picocom does).
expect_let_go() {
  holds "$tool_pid" && fail "the stopped tool holds its line"
  ls "$work/locks" | grep -q . && fail "a lock file is left while stopped: $(ls "$work/locks")"
  flock -n -E 99 "$(device)" true || fail "another program cannot take the line (flock: $?)"
}
# The program has ended with its status, the terminal as before it (the shell's lines from
# before have scrolled away).
expect_ended() { # what the shell shows then
  expect_text "$1"
  [ "$(t display -p '#{alternate_on}')" = 0 ] || fail "the program's screen is still shown"
  [ "$(t display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  for _ in $(seq 50); do [ -s "$work/after" ] && break; sleep 0.05; done
  cmp -s "$work/before" "$work/after" || fail "the terminal's modes differ after the program"
  expect_title '^before$' 2
}
# After fg the screen is the one saved before the stop.
expect_screen() { # file
  for _ in $(seq 100); do pane | cmp -s - "$1" && return 0; sleep 0.05; done
  fail "after fg the screen is not as it was: $(pane | diff "$1" - | head -5)"
}

serve tracelle --memories=3000
start_shell
t send-keys "exec bash --norc --noprofile -i" Enter
t select-pane -T before
t send-keys "cd $work; clear; stty -g >before; echo BEFORE" Enter
expect_text BEFORE
tool=TRACEL20
t send-keys "HALVERN_COM1=$work/line TERM=tmux-256color $bin/TRACEL20" Enter
past_title
find_tool_pid

case="main menu, Ctrl-Z"
pane >"$work/menu"
t send-keys C-z
expect_stopped 1
t send-keys fg Enter
expect_screen "$work/menu"
expect_title '^before$' 1

case="download, Ctrl-Z"
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 20 20
expect_title '^TRACEL20: memory [0-9]{4}'
t send-keys C-z
expect_stopped 2
expect_let_go
stopped_at=$(lines "$work/FREQ.DAT")
sleep 1
[ "$(lines "$work/FREQ.DAT")" = "$stopped_at" ] || fail "the download went on while stopped"
t send-keys fg Enter
expect_text "Downloading Frequency Data..."
wait_lines "$work/FREQ.DAT" $((stopped_at + 20)) 20
expect_title '^TRACEL20: memory [0-9]{4}'
t send-keys Escape
expect_text "MAIN MENU:"
whole_lines "$work/FREQ.DAT" '^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'

case="a download to its end, Ctrl-Z in it and at its dialog"
rm -f "$work/FREQ.DAT" "$work/expected.dat" "$work/memories.csv"
for i in $(seq 0 119); do
  hz=$((144000000 + i * 12500)) count=$((i * 7 + 1))
  echo "$hz,$count" >>"$work/memories.csv"
  printf '"%04d.%06d",%05d\n' $((hz / 1000000)) $((hz % 1000000)) "$count" >>"$work/expected.dat"
done
serve tracelle --memory-file="$work/memories.csv"
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 30 20
t send-keys C-z
expect_stopped 4
expect_let_go
t send-keys fg Enter
expect_text "Download complete!" 30
holds "$tool_pid" || fail "the tool let go of its line before its dialog had waited"
t send-keys C-z
expect_stopped 5
expect_let_go
sleep 2
expect_let_go
t send-keys fg Enter
expect_text "Download complete!"
t send-keys Space
expect_text "MAIN MENU:"
cmp -s "$work/expected.dat" "$work/FREQ.DAT" ||
  fail "FREQ.DAT differs: $(diff "$work/expected.dat" "$work/FREQ.DAT" | head -5)"

case="FILE ERROR, SIGTSTP"
t send-keys 2 /DEV/FULL Enter 3 y
expect_text "FILE ERROR" 10
expect_reason "/dev/full: No space left on device"
pane >"$work/dialog"
kill -TSTP "$tool_pid"
expect_stopped 3
t send-keys "fg; echo \"rc=\$?\"; stty -g >after" Enter
expect_screen "$work/dialog"
expect_reason "/dev/full: No space left on device"
t send-keys Space
expect_text "MAIN MENU:"
t send-keys 5 y
expect_ended "rc=0"

case="ended while stopped (kill %1)"
rm -f "$work/FREQ.DAT" "$work/after"
t send-keys "clear; HALVERN_COM1=$work/line TERM=tmux-256color $bin/TRACEL20" Enter
past_title
find_tool_pid
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 10 20
t send-keys C-z
expect_stopped 6
t send-keys "kill %1; while kill -0 $tool_pid 2>/dev/null; do sleep 0.1; done; stty -g >after" Enter
expect_ended "Exit 143"  # the shell tells the job's end and status
kill -0 "$tool_pid" 2>/dev/null && fail "the tool is still there"
ls "$work/locks" | grep -q . && fail "a lock file is left: $(ls "$work/locks")"
whole_lines "$work/FREQ.DAT" '^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'

echo "terminal_suspend: all cases passed"
