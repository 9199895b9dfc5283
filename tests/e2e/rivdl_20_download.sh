#!/usr/bin/env bash
# RIVDL_20 in a real terminal (tmux, 80x25) against halvern-sim's Rivelon on a pseudo-terminal,
# paced like a cable at 19,200 bps. The instrument holds a known content (an empty bank, a full
# one, a log of 40 entries), spoils a few of its replies and loses a byte now and then on the
# way; MEMORY.TXT must match rivdl_20_download.expected byte for byte.
# The expected file comes from rivdl_20_reference.py, a download written from the protocol alone:
#   halvern-sim rivelon $content --link=line & rivdl_20_reference.py line rivdl_20_download.expected
# Usage: rivdl_20_download.sh BIN_DIR
set -uo pipefail

bin=$(cd "${1:?usage: rivdl_20_download.sh BIN_DIR}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
command -v tmux >/dev/null || { echo "tmux is missing"; exit 77; }
for program in RIVDL_20 halvern-sim; do
  [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is not built"; exit 1; }
done

content=(--banks=3,0,100,1,0,0,0,0,0,2 --log-entries=40 --seed=20)
faults=(--faults=space:ID:1,short:MF02050:1,silent:MT02010:1,lower:LC00003:2 --drop=400)

sock=halvern-rivdl-download-$$
work=$(mktemp -d)
sim_pid=
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

t() { tmux -L "$sock" "$@"; }
pane() { t capture-pane -p; }
fail() {
  echo "FAIL: $*"
  echo "--- pane:"
  pane
  echo "--- simulator:"
  cat "$work/sim.err"
  echo "--- wire (last lines):"
  tail -n 20 "$work/wire.log" 2>/dev/null
  exit 1
}
# Waits until the pane shows a text: up to $2 seconds (default 5).
wait_for() {
  local tries=$(( ${2:-5} * 20 ))
  for _ in $(seq "$tries"); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
expect_text() { wait_for "$1" "${2:-5}" || fail "the pane never showed '$1'"; }

"$bin/halvern-sim" rivelon "${content[@]}" "${faults[@]}" --pace --link="$work/line" \
  --log="$work/wire.log" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
[ -e "$work/line" ] || fail "halvern-sim made no line"

t -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/RIVDL_20'; sleep 30"
t set-option -g status off
expect_text "Rivelon(tm)"
t send-keys Space
expect_text "MAIN MENU:"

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

t send-keys 4
expect_text "EXIT TO DOS"
t send-keys y
for _ in $(seq 100); do pgrep -x RIVDL_20 -P "$(t display -p '#{pane_pid}')" >/dev/null || break; sleep 0.05; done
pane | grep -qF "MAIN MENU:" && fail "RIVDL_20 did not end"

echo "rivdl_20_download: all cases passed"
