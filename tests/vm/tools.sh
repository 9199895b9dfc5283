#!/usr/bin/env bash
# RIVDL_20, MARDOCK and KESTRINE inside a QEMU guest on the kernel's own serial drivers, each
# over the guest's UART (a PC's 16550, ttyS1; an arm64 board's PL011, ttyAMA0) and its FTDI
# adapter (ttyUSB0) with halvern-sim's instrument on the host behind the port; on the arm64
# board TRACEL20's download too (tracel20.sh's cases are the PC's): FREQ.DAT byte for byte at
# 9600 bps. RIVDL_20's download at 19,200 bps, MARDOCK's at the 2400 bps and
# address chosen in its dialogs (files byte for byte as on a host pseudo-terminal), KESTRINE's
# mode and frequency on an echoing CI-V bus (the simulated receiver's state). The simulator
# sees the rate the tool set.
# Usage: tools.sh BIN_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib.sh"
vm_needs
built TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim

awk 'BEGIN { for (i = 0; i < 60; i++) printf "%d,%d\n", 144000000 + i * 12500, i + 1 }' \
  >"$work/share/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/share/memories.csv" >"$work/share/tracelle.expected"

cp "$here/../e2e/rivdl_20_download.expected" "$work/share/rivelon.expected"
cat >"$work/share/mardock.csv" <<'EOF'
146520000,127
1234567890,912345
162550000,100000
9999999999,99999
118000000,1
450000000,0
851006250,5
EOF
cat >"$work/share/mardock.expected" <<'EOF'
"0146.520000",00127
"1234.567890",12345
"0162.550000",00000
"9999.999999",99999
"0118.000000",00001
EOF
declare -A instrument=(
  [rivelon]="--banks=3,0,100,1,0,0,0,0,0,2 --log-entries=40 --seed=20"
  [mardock]="--address=B7 --rate=2400 --memory-file=$work/share/mardock.csv"
  [kestrine]=""
  [tracelle]="--memory-file=$work/share/memories.csv"
)
serve_both() { # instrument
  local port extra
  for port in 16550 ftdi; do
    extra=
    [ "$1" = kestrine ] && extra="--status-file=$work/share/receiver-$port"
    # shellcheck disable=SC2086
    vm_serve "$port" "$1" ${instrument[$1]} $extra --log="$work/share/$1-$port.log" || return 1
  done
}
on_ask() {
  case $1 in
    serve) serve_both "$2" ;;
    *) return 1 ;;
  esac
}
serve_both rivelon

cat >"$work/guest.sh" <<'EOF'
source /share/guest.sh
on_failure() { tail -n 5 "$work"/*.err; }
declare -A port_name=([$uart]=16550 [/dev/ttyUSB0]=ftdi)
# The simulators behind both ports now serve INSTRUMENT (the adapter plugged in again).
serve() { # instrument
  local old
  old=$(adapter_id)
  ask_host serve "$1"
  adapter_back "$old"
}
expect_rate() { # instrument device rate
  grep -q "line $3 8N1" "/share/$1-${port_name[$2]}.log" ||
    fail "the simulator behind $2 never saw $3 bps: $(grep line "/share/$1-${port_name[$2]}.log")"
}
expect_file() { # expected file
  cmp -s "$1" "$work/$2" || fail "$2 differs: $(diff "$1" "$work/$2" | head -3)"
}
start_on() { # device tool title
  com1=$1
  rm -f "$work/FREQ.DAT" "$work/MEMORY.TXT"
  start_tool "$2" "$3"
}

device_ready /dev/ttyUSB0
for device in $uart /dev/ttyUSB0; do
  begin "RIVDL_20 on $device"
  start_on "$device" RIVDL_20 "Rivelon(tm)"
  t send-keys 3
  expect_text "Are you sure?"
  t send-keys y
  expect_text "Download complete!" 90
  t send-keys Space
  expect_text "MAIN MENU:"
  leave_tool 4
  expect_file /share/rivelon.expected MEMORY.TXT
  expect_rate rivelon "$device" 19200
  echo "$case: MEMORY.TXT as expected"
done

serve mardock
for device in $uart /dev/ttyUSB0; do
  begin "MARDOCK on $device"
  start_on "$device" MARDOCK "Mardock(tm)"
  t send-keys 2
  expect_text "SELECT DATA RATE"
  t send-keys 3
  expect_text "MAIN MENU:"
  t send-keys 3
  expect_text "SELECT TL-3 ADDRESS"
  t send-keys 7
  expect_text "MAIN MENU:"
  t send-keys 5
  expect_text "Are you sure?"
  t send-keys y
  expect_text "Download complete!" 60
  t send-keys Space
  expect_text "MAIN MENU:"
  leave_tool 6
  expect_file /share/mardock.expected FREQ.DAT
  expect_rate mardock "$device" 2400
  echo "$case: FREQ.DAT as expected"
done

serve kestrine
for device in $uart /dev/ttyUSB0; do
  begin "KESTRINE on $device"
  receiver=/share/receiver-${port_name[$device]}
  expect_receiver() {
    for _ in $(seq 200); do
      [ "$(cat "$receiver" 2>/dev/null)" = "$1" ] && return 0
      sleep 0.05
    done
    fail "the receiver is '$(cat "$receiver" 2>/dev/null)', not '$1'"
  }
  start_on "$device" KESTRINE "Kestrine(tm)"
  t send-keys 4
  expect_text "SELECT RECEIVER MODE"
  t send-keys 1
  expect_receiver "receiver: AM 162.550000 MHz"
  expect_text "MAIN MENU:"
  t send-keys 5
  expect_text "SELECT RECEIVE FREQUENCY"
  t send-keys 445.0125 Enter
  expect_receiver "receiver: AM 445.012500 MHz"
  expect_text "MAIN MENU:"
  pane | grep -qF "COMMUNICATION ERROR" && fail "a configuration failed"
  leave_tool 6
  expect_rate kestrine "$device" 9600
  echo "$case: the receiver at AM 445.012500 MHz"
done
if [ "$(uname -m)" = aarch64 ]; then
  serve tracelle
  for device in $uart /dev/ttyUSB0; do
    begin "TRACEL20 on $device"
    start_on "$device" TRACEL20 "Tracelle(tm)"
    t send-keys 3
    expect_text "Are you sure?"
    t send-keys y
    expect_text "Download complete!" 60
    t send-keys Space
    expect_text "MAIN MENU:"
    leave_tool 5
    expect_file /share/tracelle.expected FREQ.DAT
    expect_rate tracelle "$device" 9600
    echo "$case: FREQ.DAT as expected"
  done
fi
echo "guest cases passed"
EOF

vm_run "$work/guest.sh" 240 || exit 1
echo "vm tools: all cases passed"
