#!/usr/bin/env bash
# The terminal shrunk below 80x25 while a tool works (tmux resize-window): the size message
# instead of a broken screen, the work going on meanwhile, and the screen back whole once the
# terminal is large enough again. A download running through the shrink completes with every
# record; live logging keeps logging, and the log area shows the newest lines again.
# Usage: reliability_terminal.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 RIVDL_20 halvern-sim

size_message="The terminal must be at least 80 columns by 25 rows."
shrink() { # columns rows
  t resize-window -x "$1" -y "$2"
  # ncurses tells of a resize only to a read of the keys (KEY_RESIZE), and a download reads none.
  wait_for "$size_message" || fail "no size message at ${1}x$2 while the program works"
  pane | grep -qF "(tm)" && fail "the screen is drawn into a ${1}x$2 terminal"
  return 0
}
enlarge() {
  t resize-window -x 80 -y 25
  for _ in $(seq 100); do pane | grep -qF "$size_message" || break; sleep 0.05; done
  pane | grep -qF "$size_message" && fail "the size message stays at 80x25"
  return 0
}

awk 'BEGIN { for (i = 0; i < 150; i++) printf "%d,%d\n", 430000000 + i * 25000, 1000 + i }' \
  >"$work/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/memories.csv" >"$work/expected.dat"

# --- TRACEL20's download through a shrink: it ends while the terminal is small, and its
# dialog is there once it is large again. ---
case="TRACEL20 download"
serve tracelle --memory-file="$work/memories.csv"
start_tool TRACEL20
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 10 20
shrink 70 20
shrink 80 24
wait_lines "$work/FREQ.DAT" 150 30
sleep 0.5
enlarge
expect_text "Download complete!"
pane | grep -qF "Tracelle(tm) Frequency Data Download" || fail "the header bar is not back"
cmp -s "$work/expected.dat" "$work/FREQ.DAT" ||
  fail "FREQ.DAT differs: $(diff "$work/expected.dat" "$work/FREQ.DAT" | head -3)"
# A key pressed while small is dropped: the dialog it would have ended was not to be seen.
shrink 79 25
t send-keys Space
sleep 0.5
enlarge
sleep 0.3
pane | grep -qF "Download complete!" || fail "the key pressed while small was taken"
t send-keys Space
expect_text "MAIN MENU:"
t kill-server

# --- RIVDL_20: the record count goes on behind the size message. ---
case="RIVDL_20 download"
serve rivelon --banks=100,0,0,0,0,0,0,0,0,0 --log-entries=0
start_tool RIVDL_20
t send-keys 3 y
wait_lines "$work/MEMORY.TXT" 10 20
shrink 60 25
during=$(lines "$work/MEMORY.TXT")
wait_lines "$work/MEMORY.TXT" $(( during + 20 )) 20
enlarge
count=$(pane | sed -n 's/^ *Downloaded Record:  \([0-9][0-9]*\) *$/\1/p')
[ -n "$count" ] && [ "$count" -ge $(( during + 20 )) ] ||
  pane | grep -qF "Download complete!" || fail "the record count is '$count' after the shrink"
expect_text "Download complete!" 30
[ "$(lines "$work/MEMORY.TXT")" = 100 ] || fail "$(lines "$work/MEMORY.TXT") lines, not 100"
t kill-server

# --- TRACEL20's live logging: lines logged while small are in the file and, once large again,
# the newest is in the log area. ---
case="TRACEL20 logging"
rm -f "$work/FREQ.DAT"
sequence=$(awk 'BEGIN { for (i = 0; i < 600; i++) printf "%s%d", i ? "," : "", 146000000 + int(i / 4) * 12500 }')
serve tracelle --log-sequence="$sequence"
start_tool TRACEL20
t send-keys 4
wait_lines "$work/FREQ.DAT" 3 20
shrink 80 20
during=$(lines "$work/FREQ.DAT")
wait_lines "$work/FREQ.DAT" $(( during + 5 )) 20
enlarge
expect_text "<ESC> = suspend logging, and return to main menu"
newest=$(tail -1 "$work/FREQ.DAT" | cut -c1-11)
for _ in $(seq 100); do
  newest=$(tail -1 "$work/FREQ.DAT" | cut -c1-11)
  pane | grep -qF "$newest MHz" && break
  sleep 0.05
done
pane | grep -qF "$newest MHz" || fail "the newest line $newest is not in the log area"
t send-keys Escape
expect_text "MAIN MENU:"
grep -qvE '^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$' \
  "$work/FREQ.DAT" && fail "a log line is not whole"
t kill-server

echo "reliability_terminal: all cases passed"
