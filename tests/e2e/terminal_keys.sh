#!/usr/bin/env bash
# Keys as a real terminal sends them (tmux send-keys), read by TRACEL20 and KESTRINE:
# - keys typed while the terminal is too small, and the size message shows, are dropped: at
#   70x20 the title screen is never passed, at 79x25 the main menu never leaves;
# - Alt with a key that is not a letter (Esc and the character on the wire) is the PC's Alt key,
#   0 and its scan code: it does not end TRACEL20's logging, and it puts nothing into a line
#   input; Alt with a cursor key is one PC key too;
# - Ctrl-J is the character 10, not Enter: it does not close the port dialog, nor send
#   KESTRINE's frequency;
# - a letter beyond ASCII is its PC code (é is 130), one cell on the screen and é on disk; one
#   cut short by another key is dropped; ISO 8859-1's last letter, ÿ, is the PC's ÿ.
# Usage: terminal_keys.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 KESTRINE halvern-sim

size_message="The terminal must be at least 80 columns by 25 rows."
still_running() { kill -0 "$tool_pid" 2>/dev/null || fail "$tool ended"; }
# The pane does not show a text, half a second after the keys.
expect_no_text() {
  sleep 0.5
  pane | grep -qF -- "$1" && fail "the pane shows '$1'"
  return 0
}

case="keys at the size message"
serve tracelle
tool=TRACEL20
new_pane "cd '$work' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/TRACEL20' 2>'$work/TRACEL20.err'; sleep 60" 70 20
expect_text "$size_message"
find_tool_pid
t send-keys x 5 y
sleep 0.5
still_running
t resize-window -x 80 -y 25
expect_text "(tm)"
pane | grep -qF "MAIN MENU:" && fail "a key typed at the size message passed the title screen"
t send-keys Space
expect_text "MAIN MENU:"
t resize-window -x 79 -y 25
expect_text "$size_message"
t send-keys 5 y
sleep 0.5
still_running
t resize-window -x 80 -y 25
expect_text "MAIN MENU:"
expect_no_text "EXIT TO DOS"

case="Alt keys in TRACEL20's logging"
t send-keys 4
expect_text "<ESC> = suspend logging"
t send-keys M-- M-= M-[ M-] 'M-\;' M-Up M-F1
expect_no_text "MAIN MENU:"
pane | grep -qF "<ESC> = suspend logging" || fail "an Alt key ended the logging"
t send-keys Escape
expect_text "MAIN MENU:"

case="Alt keys and Ctrl-J in the file-name dialog"
t send-keys 2
expect_text "SELECT OUTPUT FILENAME"
t send-keys a M-- b 'M-\;' M-/ M-Up c Enter
expect_text "MAIN MENU:"
status_row | grep -qE '(^| )ABC *$' || fail "the name is not ABC: $(status_row)"
t send-keys 1
expect_text "SELECT SERIAL PORT"
t send-keys C-j
expect_no_text "MAIN MENU:"
t send-keys Enter
expect_text "MAIN MENU:"
leave_tool 5

case="Ctrl-J in KESTRINE's frequency entry"
serve kestrine --status-file="$work/receiver" --quiet
start_tool KESTRINE
rm -f "$work/receiver"  # the receiver's state at power-on
t send-keys 5
expect_text "SELECT RECEIVE FREQUENCY"
t send-keys 1 4 5 . 5 C-j
expect_no_text "MAIN MENU:"
[ -e "$work/receiver" ] && fail "Ctrl-J sent the frequency: $(cat "$work/receiver")"
# The line feed was part of the entry, so it is not a frequency: asked again.
t send-keys Enter
expect_no_text "MAIN MENU:"
[ -e "$work/receiver" ] && fail "an entry with a line feed was sent: $(cat "$work/receiver")"
t send-keys 1 4 5 . 5 Enter
expect_text "MAIN MENU:"
for _ in $(seq 100); do [ -s "$work/receiver" ] && break; sleep 0.05; done
grep -qF "145.500000 MHz" "$work/receiver" 2>/dev/null ||
  fail "the receiver did not take 145.5 MHz: $(cat "$work/receiver" 2>/dev/null)"
leave_tool 6

case="letters beyond ASCII in the file-name dialog"
# The PC's keyboard gave é as code 130: one cell on the screen, é in the name on disk; the euro
# sign, which the PC lacks, is dropped. tmux and the tool both in a UTF-8 locale.
export LC_ALL=C.UTF-8
serve tracelle --memories=3
tool_env="LC_ALL=C.UTF-8" start_tool TRACEL20
t send-keys 2
expect_text "SELECT OUTPUT FILENAME"
t send-keys -l 'é€x.dat'
t send-keys Enter
expect_text "MAIN MENU:"
status_row | grep -qE '(^| )éX\.DAT *$' || fail "the name is not éX.DAT: $(status_row)"
t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Download complete!" 10
[ "$(lines "$work/éX.DAT")" = 3 ] || fail "éX.DAT does not hold the 3 memories: $(ls "$work")"
t send-keys Space
expect_text "MAIN MENU:"
leave_tool 5

# Bytes as the terminal sends them, raw (a paste), into the file-name dialog.
paste_bytes() {
  printf "$1" >"$work/bytes"
  t load-buffer -b raw "$work/bytes"
  t paste-buffer -d -b raw
}

case="a letter cut short by another key"
# The first byte of é, then another key, then é's last byte: the cut letter and the stray byte
# are dropped, and nothing of é comes back after the key that cut it.
tool_env="LC_ALL=C.UTF-8" start_tool TRACEL20
t send-keys 2
expect_text "SELECT OUTPUT FILENAME"
paste_bytes 'a\xc3b\xa9c.dat'
t send-keys Enter
expect_text "MAIN MENU:"
status_row | grep -qE '(^| )ABC\.DAT *$' || fail "the name is not ABC.DAT: $(status_row)"
leave_tool 5

case="the last letter of a single-byte locale"
# Under ISO 8859-1 ÿ is the byte FF: the PC's ÿ (code 152), on disk ÿ in UTF-8, not the PC's
# last code (255, a no-break space).
if localedef -i C -f ISO-8859-1 "$work/C.ISO-8859-1" >/dev/null 2>&1; then
  serve tracelle --memories=3
  tool_env="LOCPATH=$work LC_ALL=C.ISO-8859-1" start_tool TRACEL20
  t send-keys 2
  expect_text "SELECT OUTPUT FILENAME"
  paste_bytes '\xffx.dat'
  t send-keys Enter
  expect_text "MAIN MENU:"
  t send-keys 3
  expect_text "Are you sure?"
  t send-keys y
  expect_text "Download complete!" 10
  [ "$(lines "$work/ÿX.DAT")" = 3 ] || fail "ÿX.DAT does not hold the 3 memories: $(ls "$work")"
  t send-keys Space
  expect_text "MAIN MENU:"
  leave_tool 5
else
  echo "skipped: $case (localedef cannot make ISO-8859-1 here)"
fi

echo "terminal_keys: all cases passed"
