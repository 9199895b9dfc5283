#!/usr/bin/env bash
# A network port as a cable: the serial server stopped in the middle of TRACEL20's download is a
# pulled cable (COMMUNICATION ERROR, whole records only) and, started again, the next download
# of the same run completes; a server port another client holds (ser2net says so in a text of
# its own), a port nobody listens on, a host name nobody knows and a scheme that is none of ours
# give COMMUNICATION ERROR, their reason in the terminal's title while it shows and on stderr at
# exit, and never freeze the screen; the requests they never carried are traced as not sent.
# Usage: network_faults.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux ser2net ss
built TRACEL20 halvern-sim

on_failure() {
  echo "--- tool's stderr:"
  cat "$work/$tool.err" 2>/dev/null
}
frequency_record='^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'

awk 'BEGIN { for (i = 0; i < 150; i++) printf "%d,%d\n", 144000000 + i * 12500, i + 1 }' \
  >"$work/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/memories.csv" >"$work/expected.dat"

# --- ser2net stopped mid-download, then started again ---
case="server stopped"
serve tracelle --memory-file="$work/memories.csv"
serve_network "telnet(rfc2217),tcp"
com1="rfc2217://127.0.0.1:$server_port"
start_tool TRACEL20
t send-keys 3 y
wait_lines "$work/FREQ.DAT" 20 20
stop_network
expect_text "COMMUNICATION ERROR" 10
first=$(lines "$work/FREQ.DAT")
[ "$first" -lt 150 ] || fail "the download completed although the server was stopped"
whole_lines "$work/FREQ.DAT" "$frequency_record"
head -"$first" "$work/expected.dat" | cmp -s - "$work/FREQ.DAT" ||
  fail "FREQ.DAT is not the first $first memories"
t send-keys Space
expect_text "MAIN MENU:"
serve_network "telnet(rfc2217),tcp" "$server_port"
t send-keys 3 y
expect_text "Download complete!" 30
t send-keys Space
expect_text "MAIN MENU:"
cat <(head -"$first" "$work/expected.dat") "$work/expected.dat" | cmp -s - "$work/FREQ.DAT" ||
  fail "after the restart FREQ.DAT is not the $first records and the whole table"
leave_tool 5

# --- the port in use by another client: ser2net says so in its own text and closes ---
# ser2net closes at once with our opening unread, which makes its kernel reset the connection.
# The program reads the text even when the reset failed its write first; but a text still
# queued on the server's side when it resets is thrown away there, and the program then knows
# only the reset ("connection lost: ..."). Such a run is made again.
refused_by_server() { # what the server says
  local try seen
  for try in 1 2 3; do
    rm -f "$work/FREQ.DAT"
    start_tool TRACEL20
    t send-keys 3 y
    expect_text "COMMUNICATION ERROR" 10
    for _ in $(seq 200); do
      seen=$(title)
      [[ $seen == "$tool: COM1 ($com1): the server says"* ||
        $seen == "$tool: COM1 ($com1): connection lost"* ]] && break
      sleep 0.025
    done
    [[ $seen == "$tool: COM1 ($com1): connection lost"* ]] || break
    echo "$case: try $try: the server lost its text in its reset (${seen##*: })"
    t send-keys Space
    expect_text "MAIN MENU:"
    leave_tool 5
  done
  expect_reason "COM1 ($com1): the server says: $1"
  [ -e "$work/FREQ.DAT" ] && fail "FREQ.DAT exists although the server is taken"
  t send-keys Space
  expect_text "MAIN MENU:"
  leave_tool 5
  check_reason
}
case="server port in use"
# ser2net is done with the last tool's connection first: else it turns this one away instead.
for _ in $(seq 100); do
  ss -Htn state established "( sport = :$server_port )" | grep -q . || break
  sleep 0.05
done
exec 3<>"/dev/tcp/127.0.0.1/$server_port"
refused_by_server "Port already in use"
exec 3<&-

# A second accepter on the same device, reached while the first holds it: the device is taken.
case="server device in use"
stop_network
serve_network "telnet(rfc2217),tcp"
stop_network
other=$((server_port + 1))
cat >>"$work/ser2net.yaml" <<EOF
connection: &other
  accepter: tcp,127.0.0.1,$other
  connector: serialdev,$(readlink -f "$work/line"),9600n81,local
EOF
ser2net -n -d -c "$work/ser2net.yaml" >>"$work/ser2net.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do ss -Hltn "sport = :$other" | grep -q . && break; sleep 0.05; done
exec 3<>"/dev/tcp/127.0.0.1/$server_port"
com1="socket://127.0.0.1:$other"
refused_by_server "Port's device already in use"
exec 3<&-

stop_network

# --- a refused port and an unknown host ---
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    ss -Hltn "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
}
for url in "rfc2217://127.0.0.1:$(free_port)" "socket://nosuch.invalid:2001" "tcp://shack:2001"; do
  case=$url
  rm -f "$work/FREQ.DAT" "$work/trace"
  com1=$url
  tool_env="HALVERN_TRACE='$work/trace'"
  start_tool TRACEL20
  t send-keys 3 y
  expect_text "COMMUNICATION ERROR" 10
  case $url in
    *nosuch*) why="Name or service not known" ;;
    tcp:*) why="unknown scheme tcp://: rfc2217://HOST:PORT (RFC 2217) or socket://HOST:PORT (raw TCP)" ;;
    *) why="Connection refused" ;;
  esac
  expect_reason "COM1 ($url): $why"
  [ -e "$work/FREQ.DAT" ] && fail "FREQ.DAT exists without an instrument"
  t send-keys Space
  expect_text "MAIN MENU:"
  leave_tool 5
  check_reason
  # No connection was ever up: the requests went nowhere, and the trace says so.
  grep -qxE ' +[0-9.]+ COM1 > FE FE 9E E0 7F 09 FD  \|\.{7}\|  not sent' "$work/trace" ||
    fail "the trace does not mark the requests as not sent: $(tail -3 "$work/trace")"
  grep -qE 'FD  \|\.{7}\|$' "$work/trace" && fail "a request is traced as sent"
done
tool_env=

echo "network_faults: all cases passed"
