#!/usr/bin/env bash
# The wire trace as `tail -f` shows it: when a download ends and TRACEL20 waits at its dialog,
# the instrument's last reply is already in the file (within 50 ms of the dialog), not held
# back until the next exchange or the exit.
# Usage: trace_tail.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 halvern-sim

serve tracelle --memories=3
new_pane "cd '$work' && HALVERN_TRACE='$work/trace.txt' HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/TRACEL20'; sleep 30"
past_title
t send-keys 3 y
expect_text "Download complete!" 20
# The bytes received since the last request, joined: a loaded machine may split a reply into
# two bursts, two lines of the trace.
last_reply() {
  awk '$2 == "COM1" && $3 == ">" { reply = "" }
       $2 == "COM1" && $3 == "<" { for (i = 4; i <= NF && $i !~ /^\|/; i++) reply = reply " " $i }
       END { print reply }' "$work/trace.txt" 2>/dev/null
}
for _ in $(seq 5); do
  [[ "$(last_reply)" == *" FD" ]] && break
  sleep 0.01
done
[[ "$(last_reply)" == " FE FE E0 9E "*" FD" ]] ||
  fail "the last reply is not in the trace while the program waits: '$(last_reply)'"
t send-keys Space
expect_text "MAIN MENU:"
t send-keys 5 y
echo "trace_tail: all cases passed"
