#!/usr/bin/env bash
# Long work's progress in the terminal's title, read as tmux's #{pane_title}, while the 80x25
# screen stays as it is: TRACEL20's download and logging, RIVDL_20's and MARDOCK's downloads.
# At most a few updates a second; afterwards the title before (tmux keeps a title stack), or
# the program's name where the terminal has no stack; none at all with HALVERN_TITLE=0 or on a
# terminal without a title. While COMMUNICATION ERROR or FILE ERROR shows, the title tells why
# in the words of the exit's report (which the exit then gives too): a port that cannot be
# opened, an instrument that does not answer, a file that cannot be opened or written; the
# title before comes back with the dialog, from logging's progress as from nothing.
# Usage: terminal_title.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 RIVDL_20 MARDOCK halvern-sim

# The tool in a fresh pane whose title is "before"; ENV... is given to the tool.
start_titled() { # tool env...
  tool=$1
  shift
  new_pane "cd '$work' && env HALVERN_COM1='$work/line' TERM=tmux-256color env $* '$bin/$tool' 2>'$work/$tool.err'; sleep 60"
  t select-pane -T before
  past_title
  find_tool_pid
}

# Every distinct title over two seconds, sampled every 20 ms: all progress, never more than
# four a second, the memory number growing; the screen shows none of it.
watch_progress() { # pattern
  local titles=() last="" now start=${EPOCHREALTIME/./} end
  end=$((start + 2000000))
  while (( ${EPOCHREALTIME/./} < end )); do
    now=$(title)
    if [ "$now" != "$last" ]; then
      titles+=("$now")
      last=$now
    fi
    sleep 0.02
  done
  local changes=$(( ${#titles[@]} - 1 )) ms=$(( (${EPOCHREALTIME/./} - start) / 1000 ))
  [ "$changes" -ge 2 ] || fail "the title changed only $changes times in $ms ms: ${titles[*]}"
  (( changes * 1000 <= 4 * ms + 1000 )) || fail "the title changed $changes times in $ms ms"
  local t0 previous=-1 n
  for t0 in "${titles[@]}"; do
    [[ $t0 =~ $1 ]] || fail "not a progress title: '$t0'"
    n=$((10#${BASH_REMATCH[1]}))
    [ "$n" -ge "$previous" ] || fail "the progress went back: ${titles[*]}"
    previous=$n
  done
  pane | grep -qF "$tool:" && fail "the title's text is on the screen"
  return 0
}

case=download
serve tracelle --memories=3000
start_titled TRACEL20
[ "$(title)" = before ] || fail "the title changed before any work: $(title)"
t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Downloading Frequency Data..."
expect_title '^TRACEL20: memory [0-9]{4}, [0-9]+(\.[0-9])?/s$'
watch_progress '^TRACEL20: memory ([0-9]{4}), [0-9]+(\.[0-9])?/s$'
t send-keys Escape
expect_text "MAIN MENU:"
expect_title '^before$' 2

case=logging
t send-keys 4
expect_title '^TRACEL20: logging, [0-9]+ frequenc(y|ies)(, [0-9.]+/s)?$'
expect_title '^TRACEL20: logging, [1-9][0-9]* frequenc(y|ies), [0-9.]+/s$' 5
t send-keys Escape
expect_text "MAIN MENU:"
expect_title '^before$' 2
leave_tool 5

case=rivdl_20
serve rivelon --banks=100,0,0,0,0,0,0,0,0,0 --log-entries=20
start_titled RIVDL_20
t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_title '^RIVDL_20: bank 0 memory 0[0-9]{2}, [0-9.]+/s$' 10
watch_progress '^RIVDL_20: bank 0 memory 0([0-9]{2}), [0-9.]+/s$'
expect_title '^RIVDL_20: log entry 000[0-9]{2}, [0-9.]+/s$' 20
expect_text "Download complete!" 40
expect_title '^before$' 2
t send-keys Space
leave_tool 4

case=mardock
serve mardock --memories=400
start_titled MARDOCK
t send-keys 5
expect_text "Are you sure?"
t send-keys y
expect_title '^MARDOCK: memory [0-9]{4}, [0-9.]+/s$' 10
expect_text "Download complete!" 60
expect_title '^before$' 2
t send-keys Space
leave_tool 6

# Ended by Ctrl-C mid-download: the title from before all the same.
case=interrupted
serve tracelle --memories=3000
start_titled TRACEL20
t send-keys 3y
expect_title '^TRACEL20: memory [0-9]{4}' 5
t send-keys C-c
for _ in $(seq 100); do kill -0 "$tool_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$tool_pid" 2>/dev/null && fail "TRACEL20 did not end at Ctrl-C"
expect_title '^before$' 2
t kill-server

# No title stack (TERM=screen outside tmux): the program's name afterwards.
case=no_stack
serve tracelle --memories=3000
start_titled TRACEL20 -u TMUX TERM=screen
t send-keys 3y
expect_title '^TRACEL20: memory [0-9]{4}' 5
t send-keys Escape
expect_title '^TRACEL20$' 2

# Turned off, and a terminal without a title: the title stays.
for setting in "HALVERN_TITLE=0" "-u TMUX TERM=vt100"; do
  case="untitled: $setting"
  serve tracelle --memories=3000
  start_titled TRACEL20 "$setting"
  t send-keys 3y
  expect_text "Downloading Frequency Data..."
  sleep 1.5
  [ "$(title)" = before ] || fail "the title became '$(title)'"
  t send-keys Escape
  expect_text "MAIN MENU:"
  t kill-server
done

# --- The reason while a failure dialog shows. ---
# A dialog in TRACEL20 after KEYS; the title tells REASON, the title before comes back with the
# key, and the exit gives the same reason (none when the port itself is fine).
reason_case() { # keys reason
  start_titled TRACEL20
  t send-keys "$1"
  expect_text "ERROR" 10
  expect_reason "$2"
  t send-keys Space
  expect_text "MAIN MENU:"
  expect_title '^before$' 2
  leave_tool 5
  if [[ $2 == "no answer on "* ]]; then
    [ -s "$work/$tool.err" ] && fail "the exit reported: $(cat "$work/$tool.err")"
  else
    check_reason
  fi
}
mkdir -p "$work/locked"
chmod 500 "$work/locked"
case="no answer"
serve tracelle --silent-after=1
reason_case "3y" "no answer on COM1 ($work/line)"
if [ "$(id -u)" != 0 ]; then  # root opens it anyway
  case="permission denied"
  serve tracelle --memories=3
  reason_case "2$work/locked/FREQ.DAT"$'\r'"3y" "$work/locked/FREQ.DAT: Permission denied"
fi
case="full disk"
serve tracelle --memories=30
reason_case "2/DEV/FULL"$'\r'"3y" "/dev/full: No space left on device"
# Logging into /dev/full: FILE ERROR's reason over the progress, which then ends.
case="full disk while logging"
start_titled TRACEL20
t send-keys "2/DEV/FULL" Enter 4
expect_text "FILE ERROR" 10
expect_reason "/dev/full: No space left on device"
t send-keys Space
expect_title '^before$' 2
leave_tool 5
case="port that cannot be opened"
saved_line=$work/line
mv "$work/line" "$work/gone"
reason_case "3y" "COM1 ($saved_line): No such file or directory"
mv "$work/gone" "$work/line"
case="turned off"
start_titled TRACEL20 HALVERN_TITLE=0
t send-keys 2/DEV/FULL Enter 3y
expect_text "FILE ERROR" 10
sleep 0.5
[ "$(title)" = before ] || fail "the title became '$(title)'"
t send-keys Space
leave_tool 5

echo "terminal_title: all cases passed"
