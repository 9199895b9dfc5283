#!/usr/bin/env bash
# TRACEL20 in a real terminal (tmux, 80x25) against halvern-sim's Tracelle on a pseudo-terminal,
# paced like a cable at 9600 bps. A known table is downloaded and FREQ.DAT must match the
# expected records byte for byte; "n" at the confirmation changes nothing; ESC in the middle of a
# long download returns to the menu at once with whole records only.
# Usage: tracel20_download.sh BIN_DIR
set -uo pipefail

bin=$(cd "${1:?usage: tracel20_download.sh BIN_DIR}" && pwd) || exit 1
command -v tmux >/dev/null || { echo "tmux is missing"; exit 77; }
for program in TRACEL20 halvern-sim; do
  [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is not built"; exit 1; }
done

sock=halvern-tracel20-download-$$-0
runs=0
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

# Serves a Tracelle with the given options on $work/line, replacing the one before.
serve() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  rm -f "$work/line"
  "$bin/halvern-sim" tracelle --pace --link="$work/line" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
  [ -e "$work/line" ] || fail "halvern-sim made no line"
}
# Starts TRACEL20 in a tmux session of its own and goes past its title screen. A new socket
# each time: a server still going down would take the new session with it.
start_tool() {
  t kill-server 2>/dev/null
  runs=$((runs + 1))
  sock=halvern-tracel20-download-$$-$runs
  t -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$work' && env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/TRACEL20'; sleep 30"
  t set-option -g status off
  expect_text "Tracelle(tm)"
  t send-keys Space
  expect_text "MAIN MENU:"
}
leave_tool() {
  t send-keys 5
  expect_text "EXIT TO DOS"
  t send-keys y
  for _ in $(seq 100); do
    pgrep -x TRACEL20 -P "$(t display -p '#{pane_pid}')" >/dev/null || break
    sleep 0.05
  done
  pane | grep -qF "MAIN MENU:" && fail "TRACEL20 did not end"
}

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

serve --memory-file="$work/memories.csv"
start_tool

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
leave_tool

# A long download, cancelled with ESC once some records are in.
rm -f "$work/FREQ.DAT"
serve --memories=2000
start_tool
t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Downloading Frequency Data..."
for _ in $(seq 200); do
  [ "$(wc -l <"$work/FREQ.DAT" 2>/dev/null || echo 0)" -ge 20 ] && break
  sleep 0.05
done
t send-keys Escape
expect_text "MAIN MENU:" 2
pane | grep -qF "Downloading Frequency Data..." && fail "the download went on after ESC"
records=$(wc -l <"$work/FREQ.DAT")
[ "$records" -ge 20 ] && [ "$records" -lt 2000 ] || fail "$records records after ESC"
sleep 0.5
[ "$(wc -l <"$work/FREQ.DAT")" -eq "$records" ] || fail "records were added after ESC"
grep -qvE '^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$' "$work/FREQ.DAT" && fail "a record is not whole"
[ "$(tail -c 1 "$work/FREQ.DAT" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "the file ends mid-record"
leave_tool

echo "tracel20_download: all cases passed"
