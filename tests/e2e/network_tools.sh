#!/usr/bin/env bash
# Each tool's main job with its instrument on another computer: a ser2net of the script's own on
# loopback (its own configuration, never the system's) in front of halvern-sim's line, paced like
# a cable. Through rfc2217:// TRACEL20 downloads; MARDOCK downloads at 300 bps from address B3,
# which the unit answers only once the rate has travelled to the server's line; RIVDL_20
# downloads at 19,200; KESTRINE's configuration passes its echo check byte by byte. Through a
# raw tcp accepter and socket:// TRACEL20 downloads at the rate set on the server. The wire
# trace holds the connection and the data bytes as for a device.
# Usage: network_tools.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux ser2net ss
built TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim

on_failure() {
  echo "--- wire trace (last lines):"
  tail -n 20 "$work/trace" 2>/dev/null
  echo "--- tool's stderr:"
  cat "$work/$tool.err" 2>/dev/null
}

cat >"$work/memories.csv" <<'DATA'
146520000,127
1234567890,12345
5000,99999
162550000,1
450000000,0
DATA
cat >"$work/expected.dat" <<'DATA'
"0146.520000",00127
"1234.567890",12345
"0000.005000",99999
"0162.550000",00001
DATA

download() { # key
  t send-keys "$1"
  expect_text "Are you sure?"
  t send-keys y
  expect_text "Download complete!" "${2:-20}"
  t send-keys Space
  expect_text "MAIN MENU:"
}
expect_file() { # expected actual
  cmp "$1" "$2" || fail "$2 differs: $(diff "$1" "$2" | head)"
}

# --- TRACEL20 through rfc2217://, traced ---
case="TRACEL20 rfc2217"
serve tracelle --memory-file="$work/memories.csv"
serve_network "telnet(rfc2217),tcp"
com1="rfc2217://127.0.0.1:$server_port"
tool_env="HALVERN_TRACE='$work/trace'"
start_tool TRACEL20 "Tracelle(tm)"
download 3
expect_file "$work/expected.dat" "$work/FREQ.DAT"
leave_tool 5
grep -qE "COM1 # connected to 127\.0\.0\.1 port $server_port$" "$work/trace" ||
  fail "the trace has no line for the connection"
grep -qF "COM1 > FE FE 9E E0 7F 09 FD  |.......|" "$work/trace" ||
  fail "the trace does not show the identification request as data"
# A loaded machine may pause within a reply, which then spans two bursts: join them.
received=$(sed -n 's/^ *[0-9.]* COM1 < \([0-9A-F ]*\)  |.*/\1/p' "$work/trace" | tr '\n' ' ')
grep -qF "FE FE E0 9E 7F 09 54 52 4C" <<<"$received" ||
  fail "the trace does not show the identification reply as data"
grep -qE " FF (FA|FB|FD)" "$work/trace" && fail "Telnet commands reached the trace as data"
[ -s "$work/TRACEL20.err" ] && fail "TRACEL20 reported: $(cat "$work/TRACEL20.err")"
tool_env=
stop_network
rm -f "$work/FREQ.DAT"

# --- MARDOCK at 300 bps, address B3 ---
case="MARDOCK rfc2217 300 bps"
head -3 "$work/memories.csv" >"$work/mardock.csv"
echo "450000000,0" >>"$work/mardock.csv"
head -3 "$work/expected.dat" >"$work/mardock.dat"
serve mardock --address=B3 --rate=300 --memory-file="$work/mardock.csv"
serve_network "telnet(rfc2217),tcp"
com1="rfc2217://127.0.0.1:$server_port"
start_tool MARDOCK "Mardock(tm)"
t send-keys 2
expect_text "SELECT DATA RATE"
t send-keys 5
expect_text "MAIN MENU:"
status_row | grep -qF "300" || fail "the status bar does not show 300"
t send-keys 3
expect_text "SELECT TL-3 ADDRESS"
t send-keys 3
expect_text "MAIN MENU:"
status_row | grep -qF "B3" || fail "the status bar does not show B3"
download 5 60
expect_file "$work/mardock.dat" "$work/FREQ.DAT"
leave_tool 6
stop_network

# --- RIVDL_20 at 19,200 ---
case="RIVDL_20 rfc2217 19200 bps"
serve rivelon --banks=3,0,100,1,0,0,0,0,0,2 --log-entries=40 --seed=20
serve_network "telnet(rfc2217),tcp"
com1="rfc2217://127.0.0.1:$server_port"
start_tool RIVDL_20 "Rivelon(tm)"
download 3 60
expect_file "$here/rivdl_20_download.expected" "$work/MEMORY.TXT"
leave_tool 4
stop_network

# --- KESTRINE: every byte's echo comes back through the server ---
case="KESTRINE rfc2217"
serve kestrine --status-file="$work/receiver"
serve_network "telnet(rfc2217),tcp"
com1="rfc2217://127.0.0.1:$server_port"
start_tool KESTRINE "Kestrine(tm)"
t send-keys 4
expect_text "SELECT RECEIVER MODE"
t send-keys 1
for _ in $(seq 100); do
  [ "$(cat "$work/receiver" 2>/dev/null)" = "receiver: AM 162.550000 MHz" ] && break
  sleep 0.05
done
[ "$(cat "$work/receiver")" = "receiver: AM 162.550000 MHz" ] ||
  fail "the receiver is '$(cat "$work/receiver")', not AM 162.550000 MHz"
expect_text "MAIN MENU:"
pane | grep -qF "COMMUNICATION ERROR" && fail "the configuration failed"
status_row | grep -qF " AM" || fail "the status bar does not show AM"
leave_tool 6
stop_network

# --- TRACEL20 through a raw tcp accepter and socket:// ---
case="TRACEL20 socket"
rm -f "$work/FREQ.DAT" "$work/trace"
serve tracelle --memory-file="$work/memories.csv"
serve_network "tcp"
com1="socket://127.0.0.1:$server_port"
tool_env="HALVERN_TRACE='$work/trace'"
start_tool TRACEL20 "Tracelle(tm)"
download 3
expect_file "$work/expected.dat" "$work/FREQ.DAT"
leave_tool 5
grep -qF "COM1 # raw TCP carries no line settings: set 9600 8N1 on the server" "$work/trace" ||
  fail "the trace does not say that the rate cannot travel"
tool_env=

echo "network_tools: all cases passed"
