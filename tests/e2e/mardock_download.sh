#!/usr/bin/env bash
# MARDOCK in a real terminal (tmux, 80x25) against halvern-sim's Mardock on a pseudo-terminal,
# paced like a cable. The unit runs at 2400 bps on address B7: at the defaults (9600, B0) the
# download ends in COMMUNICATION ERROR and no file; after both are chosen in their dialogs it
# fills FREQ.DAT, which must match the expected list byte for byte.
# Usage: mardock_download.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built MARDOCK halvern-sim

# The unit's memories; the one with count 0 is empty and ends the download, so the last line
# must never reach the file.
cat >"$work/memories.csv" <<'EOF'
146520000,127
1234567890,912345
162550000,100000
9999999999,99999
118000000,1
450000000,0
851006250,5
EOF
cat >"$work/expected.dat" <<'EOF'
"0146.520000",00127
"1234.567890",12345
"0162.550000",00000
"9999.999999",99999
"0118.000000",00001
EOF

serve mardock --address=B7 --rate=2400 --memory-file="$work/memories.csv"
start_tool MARDOCK "Mardock(tm)"

# At the defaults the unit stays silent: ten attempts of about a second each.
t send-keys 5
expect_text "Are you sure?"
t send-keys y
expect_text "COMMUNICATION ERROR" 30
pane | grep -qF "TL-3 address, and cable." || fail "the advice lines are missing"
[ -e "$work/FREQ.DAT" ] && fail "FREQ.DAT exists after a failed identification"
t send-keys Space
expect_text "MAIN MENU:"

# 2400 bps in the rate dialog ("3"), address B7 in the address dialog ("7").
t send-keys 2
expect_text "SELECT DATA RATE"
t send-keys 3
expect_text "MAIN MENU:"
status_row | grep -qF "2400" || fail "the status bar does not show 2400"
t send-keys 3
expect_text "SELECT TL-3 ADDRESS"
t send-keys 7
expect_text "MAIN MENU:"
status_row | grep -qF "B7" || fail "the status bar does not show B7"

t send-keys 5
expect_text "Are you sure?"
t send-keys y
expect_text "Download complete!" 30
t send-keys Space
expect_text "MAIN MENU:"
cmp "$work/expected.dat" "$work/FREQ.DAT" ||
  fail "FREQ.DAT differs: $(diff "$work/expected.dat" "$work/FREQ.DAT")"

leave_tool 6

echo "mardock_download: all cases passed"
