#!/usr/bin/env bash
# RIVDL_20 in a real terminal (tmux, 80x25) against halvern-sim's Rivelon on a pseudo-terminal,
# paced like a cable at 19,200 bps. The instrument holds a known content (an empty bank, a full
# one, a log of 40 entries), spoils a few of its replies and loses a byte now and then on the
# way; MEMORY.TXT must match rivdl_20_download.expected byte for byte.
# The expected file comes from rivdl_20_reference.py, a download written from the protocol alone:
#   halvern-sim rivelon $content --link=line & rivdl_20_reference.py line rivdl_20_download.expected
# Usage: rivdl_20_download.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built RIVDL_20 halvern-sim

content=(--banks=3,0,100,1,0,0,0,0,0,2 --log-entries=40 --seed=20)
faults=(--faults=space:ID:1,short:MF02050:1,silent:MT02010:1,lower:LC00003:2 --drop=400)

on_failure() {
  echo "--- wire (last lines):"
  tail -n 20 "$work/wire.log" 2>/dev/null
}

serve rivelon "${content[@]}" "${faults[@]}" --log="$work/wire.log"
start_tool RIVDL_20 "Rivelon(tm)"

t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Download In Progress..."
# The count grows live behind "Downloaded Record:" while the lines go to the file.
expect_text "Downloaded Record:" 10
# The count stands at column 22 of the dialog box, two blanks after the text.
for _ in $(seq 200); do
  count=$(pane | sed -n 's/^ *Downloaded Record:  \([0-9][0-9]*\) *$/\1/p')
  [ -n "$count" ] && break
  sleep 0.05
done
[ -n "$count" ] || fail "the record count never showed"
[ -e "$work/MEMORY.TXT" ] || fail "MEMORY.TXT is not there during the download"
sleep 1
later=$(pane | sed -n 's/^ *Downloaded Record:  \([0-9][0-9]*\) *$/\1/p')
[ -z "$later" ] || [ "$later" -gt "$count" ] || fail "the record count stood still at $count"
expect_text "Download complete!" 60
t send-keys Space
expect_text "MAIN MENU:"
cmp "$here/rivdl_20_download.expected" "$work/MEMORY.TXT" ||
  fail "MEMORY.TXT differs: $(diff "$here/rivdl_20_download.expected" "$work/MEMORY.TXT" | head)"

leave_tool 4

echo "rivdl_20_download: all cases passed"
