#!/usr/bin/env bash
# A network port behind a slow link: ser2net (its own configuration) in front of halvern-sim's
# line, reached through a tunnel whose far end is connected only after its set-up (the round
# trips of a mobile link, delaying_proxy.py) and whose bytes then take a few milliseconds each
# way. The connection's time is not the instrument's: after an idle at the menu has let the
# port go, KESTRINE sets a mode (its three attempts of 60 ms each are shorter than the set-up)
# and TRACEL20 downloads (its ten attempts too), each with every request sent once; while the
# connection is waited for, ESC ends TRACEL20's download and Ctrl-C ends KESTRINE at once.
# Usage: network_delay.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux ser2net ss python3
built TRACEL20 KESTRINE halvern-sim

setup_ms=700   # longer than TRACEL20's ten attempts of 60 ms
latency_ms=3   # each way, once the tunnel is up
proxy_pid=

on_failure() {
  echo "--- wire trace (last lines):"
  tail -n 20 "$work/trace" 2>/dev/null
  echo "--- tool's stderr:"
  cat "$work/$tool.err" 2>/dev/null
}
stop_proxy() {
  [ -n "$proxy_pid" ] || return 0
  kill "$proxy_pid" 2>/dev/null
  wait "$proxy_pid" 2>/dev/null
  proxy_pid=
}
trap 'stop_proxy; e2e_cleanup' EXIT

# The tunnel to ser2net's port: com1 leads through it.
tunnel() {
  stop_proxy
  python3 "$here/delaying_proxy.py" "$server_port" "$setup_ms" "$latency_ms" >"$work/proxy.port" &
  proxy_pid=$!
  for _ in $(seq 100); do [ -s "$work/proxy.port" ] && break; sleep 0.05; done
  [ -s "$work/proxy.port" ] || fail "the tunnel did not start"
  com1="rfc2217://127.0.0.1:$(cat "$work/proxy.port")"
}
# Sits at the menu until the port was let go: the trace says so.
idle_until_let_go() {
  for _ in $(seq 100); do
    [ "$(grep -c "COM1 # disconnected from" "$work/trace")" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the port was not let go at the menu"
}
# How often the trace shows a request sent (its data bytes, never "not sent").
times_sent() { grep -cE "COM1 > $1  \|[^|]*\|$" "$work/trace"; }
tool_env="HALVERN_TRACE='$work/trace'"

# --- KESTRINE: a mode set, an idle, another mode set through a new connection ---
case="KESTRINE after an idle"
serve kestrine --status-file="$work/receiver"
serve_network "telnet(rfc2217),tcp"
tunnel
start_tool KESTRINE "Kestrine(tm)"
taken=0
for mode in "1 AM" "3 WFM"; do
  t send-keys 4
  expect_text "SELECT RECEIVER MODE"
  t send-keys "${mode% *}"
  expect_receiver "receiver: ${mode#* } 162.550000 MHz"
  expect_text "MAIN MENU:"
  pane | grep -qF "COMMUNICATION ERROR" && fail "setting ${mode#* } failed"
  idle_until_let_go $((taken += 1))
done
[ "$(grep -c "COM1 # connected to" "$work/trace")" = 2 ] || fail "not two connections"
leave_tool 6
stop_network

# --- TRACEL20: a download after an idle, every request sent once ---
case="TRACEL20 after an idle"
rm -f "$work/trace"
awk 'BEGIN { for (i = 0; i < 8; i++) printf "%d,%d\n", 433050000 + i * 25000, 10 * i + 3 }' \
  >"$work/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/memories.csv" >"$work/expected.dat"
serve tracelle --memory-file="$work/memories.csv"
serve_network "telnet(rfc2217),tcp"
tunnel
start_tool TRACEL20 "Tracelle(tm)"
for run in 1 2; do
  t send-keys 3
  expect_text "Are you sure?"
  t send-keys y
  expect_text "Download complete!" 20
  t send-keys Space
  expect_text "MAIN MENU:"
  idle_until_let_go "$run"
done
cat "$work/expected.dat" "$work/expected.dat" | cmp -s - "$work/FREQ.DAT" ||
  fail "FREQ.DAT is not the table twice: $(cat "$work/FREQ.DAT")"
[ "$(times_sent "FE FE 9E E0 7F 09 FD")" = 2 ] ||
  fail "the identification request went out $(times_sent "FE FE 9E E0 7F 09 FD") times, not once a download"
leave_tool 5

# --- keys while the connection is waited for: a tunnel whose far end never comes ---
setup_ms=60000
tunnel
case="TRACEL20 ESC while connecting"
start_tool TRACEL20 "Tracelle(tm)"
t send-keys 3
expect_text "Are you sure?"
t send-keys y
expect_text "Downloading Frequency Data..."
t send-keys Escape
expect_text "MAIN MENU:" 2  # sooner than the connection's 3 s
leave_tool 5
case="KESTRINE Ctrl-C while connecting"
start_tool KESTRINE "Kestrine(tm)"
t send-keys 4
expect_text "SELECT RECEIVER MODE"
t send-keys 1
sleep 0.3
t send-keys C-c
for _ in $(seq 40); do kill -0 "$tool_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$tool_pid" 2>/dev/null && fail "Ctrl-C did not end KESTRINE while it connected"
tool_env=

echo "network_delay: all cases passed"
