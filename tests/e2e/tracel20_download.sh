#!/usr/bin/env bash
# TRACEL20 in a real terminal (tmux, 80x25) against halvern-sim's Tracelle on a pseudo-terminal,
# paced like a cable at 9600 bps. A known table is downloaded and FREQ.DAT must match the
# expected records byte for byte; "n" at the confirmation changes nothing; ESC in the middle of a
# long download returns to the menu at once with whole records only.
# Usage: tracel20_download.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 halvern-sim

# The recorder's memories; the one with count 0 is empty and ends the download, so the lines
# after it never reach the file.
cat >"$work/memories.csv" <<'EOF'
146520000,127
1234567890,12345
5000,99999
162550000,1
9999999999,99999
25000000,100
450000000,0
851006250,5
EOF
cat >"$work/expected.dat" <<'EOF'
"0146.520000",00127
"1234.567890",12345
"0000.005000",99999
"0162.550000",00001
"9999.999999",99999
"0025.000000",00100
EOF

serve tracelle --memory-file="$work/memories.csv"
start_tool TRACEL20 "Tracelle(tm)"

t send-keys 3
expect_text "Are you sure?"
t send-keys n
expect_text "MAIN MENU:"
[ -e "$work/FREQ.DAT" ] && fail "FREQ.DAT exists after \"n\" at the confirmation"

t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Download complete!" 10
t send-keys Space
expect_text "MAIN MENU:"
cmp "$work/expected.dat" "$work/FREQ.DAT" ||
  fail "FREQ.DAT differs: $(diff "$work/expected.dat" "$work/FREQ.DAT")"
leave_tool 5

# A long download, cancelled with ESC once some records are in.
rm -f "$work/FREQ.DAT"
serve tracelle --memories=2000
start_tool TRACEL20 "Tracelle(tm)"
t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Downloading Frequency Data..."
wait_lines "$work/FREQ.DAT" 20 10
t send-keys Escape
expect_text "MAIN MENU:" 2
pane | grep -qF "Downloading Frequency Data..." && fail "the download went on after ESC"
records=$(lines "$work/FREQ.DAT")
[ "$records" -ge 20 ] && [ "$records" -lt 2000 ] || fail "$records records after ESC"
sleep 0.5
[ "$(lines "$work/FREQ.DAT")" -eq "$records" ] || fail "records were added after ESC"
whole_lines "$work/FREQ.DAT" '^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'
leave_tool 5

echo "tracel20_download: all cases passed"
