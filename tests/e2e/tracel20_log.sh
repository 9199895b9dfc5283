#!/usr/bin/env bash
# TRACEL20's live logging in a real terminal (tmux, 80x25) against halvern-sim's Tracelle on a
# pseudo-terminal, paced like a cable at 9600 bps. The recorder reports A A A B B A and then A
# for good: three lines appear in the log area and in FREQ.DAT, after the records a download
# put there; ESC returns to the menu and the file holds exactly the lines shown.
# Usage: tracel20_log.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 halvern-sim

a=151625000
b=446006250
printf '146520000,127\n' >"$work/memories.csv"
serve tracelle --memory-file="$work/memories.csv" --log-sequence=$a,$a,$a,$b,$b,$a
start_tool TRACEL20 "Tracelle(tm)"

t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Download complete!" 10
t send-keys Space
expect_text "MAIN MENU:"

t send-keys 4
expect_text "<ESC> = suspend logging, and return to main menu"
expect_text "0446.006250 MHz"
sleep 0.5  # long enough for many more reports of the same frequency
pane >"$work/pane.txt"
t send-keys Escape
expect_text "MAIN MENU:" 2

stamp='(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}'
mapfile -t lines <"$work/FREQ.DAT"
[ "${#lines[@]}" -eq 4 ] || fail "FREQ.DAT holds ${#lines[@]} lines: $(cat "$work/FREQ.DAT")"
[ "${lines[0]}" = '"0146.520000",00127' ] || fail "the downloaded record is gone: ${lines[0]}"
for i in 1 2 3; do
  echo "${lines[$i]}" | grep -qE "^[0-9]{4}\.[0-9]{6} MHz     $stamp\$" || fail "line $i: '${lines[$i]}'"
done
[ "${lines[1]:0:11}${lines[2]:0:11}${lines[3]:0:11}" = "0151.6250000446.0062500151.625000" ] ||
  fail "logged $(cut -c1-11 "$work/FREQ.DAT" | tr '\n' ' ')"
# The log area starts on screen row 3 and holds the same lines.
for i in 1 2 3; do
  row=$(sed -n "$((i + 2))p" "$work/pane.txt")
  [ "${row%"${row##*[! ]}"}" = "${lines[$i]}" ] || fail "row $((i + 2)) shows '$row'"
done
sed -n 6p "$work/pane.txt" | grep -q '[^ ]' && fail "a fourth line was shown"
leave_tool 5

echo "tracel20_log: all cases passed"
