#!/usr/bin/env bash
# TRACEL20 inside a QEMU guest on the kernel's own serial drivers, halvern-sim's Tracelle on the
# host behind the guest's 16550 (ttyS1, the 8250 driver) and its FTDI adapter (ttyUSB0,
# ftdi_sio). Over each port: a download (FREQ.DAT byte for byte) and a short logging, at the
# 9600 bps the simulator sees; the flow control another program left (stty) off, and the 16550's
# receive trigger and the FTDI's latency timer at 1, while the program holds the port; the two
# settings as before once it lets go. The adapter pulled in the middle
# of a download (QEMU's device_del): COMMUNICATION ERROR, a prefix of whole records; plugged
# back, the same program downloads again. As a user who is not root: the trigger cannot be set
# (the wire trace says so once) and the download works as before; a second program on the port
# is kept out and tells why at exit. COM1 on the guest's console (ttyS0): never written to.
# Usage: tracel20.sh BIN_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib.sh"
[ "$vm_machine" != aarch64 ] ||
  vm_skip "the 16550's receive trigger and a console on ttyS0 are the PC's (tools.sh downloads TRACEL20 on the PL011)"
vm_needs
built TRACEL20 halvern-sim

awk 'BEGIN { for (i = 0; i < 60; i++) printf "%d,%d\n", 144000000 + i * 12500, i + 1 }' \
  >"$work/share/memories.csv"
awk -F, '{ printf "\"%04d.%06d\",%05d\n", int($1 / 1000000), $1 % 1000000, $2 }' \
  "$work/share/memories.csv" >"$work/share/expected.dat"
for port in 16550 ftdi; do
  vm_serve "$port" tracelle --memory-file="$work/share/memories.csv" \
    --log-sequence=151625000,151625000,446006250,446006250,151625000 --log="$work/share/sim$port.log"
done

cat >"$work/guest.sh" <<'EOF'
source /share/guest.sh
on_failure() { tail -n 5 "$work"/*.err; }
frequency_record='^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'
records=$(wc -l </share/expected.dat)

# The logged frequencies after the downloaded records: one line for each new one, as the
# recorder changed (151.625, 446.00625, then 151.625 again). A request that a stalled guest let
# time out finds the recorder at its next answer, so the first 151.625 may be missed, and the
# logging may end before the second: a change may be missed, never invented.
expect_logged() { # file
  local logged
  logged=$(tail -n +$((records + 1)) "$1" | cut -c1-15 | tr '\n' ' ')
  [[ $logged =~ ^(0151\.625000\ MHz\ )?0446\.006250\ MHz\ (0151\.625000\ MHz\ )?$ &&
    $(tail -n +$((records + 1)) "$1" | wc -l) -ge 2 ]] || fail "logged $logged"
}
start_on() { # device
  com1=$1
  rm -f "$work/FREQ.DAT"
  start_tool TRACEL20 "Tracelle(tm)"
}
# "3" and "y": the download under way.
download() {
  t send-keys 3
  expect_text "Are you sure?"
  t send-keys y
  expect_text "Downloading Frequency Data..."
}
download_done() {
  expect_text "Download complete!" 60
  t send-keys Space
  expect_text "MAIN MENU:"
}
log_briefly() {
  t send-keys 4
  expect_text "0446.006250 MHz" 20
  expect_text "0151.625000 MHz" 20
  t send-keys Escape
  expect_text "MAIN MENU:"
}

# --- Over the 16550 and over the FTDI adapter, each with the setting it holds. ---
# Flow control as another program may leave it (minicom killed by SIGHUP leaves crtscts on): the
# driver keeps it from open to open, and the program clears it at its own.
flow_flags="crtscts ixon ixoff ixany"
flow_on() { # device: the flags that are on, of flow_flags
  local modes flag on=
  modes=" $(stty -F "$1" -a 2>/dev/null | tr '\n' ' ') "
  for flag in $flow_flags; do [[ $modes == *" $flag "* ]] && on+="$flag "; done
  echo "$on"
}
case_port() { # device sysfs_file name
  begin "$3"
  local before during flow
  before=$(cat "$2")
  # shellcheck disable=SC2086
  stty -F "$1" $flow_flags
  [ "$(flow_on "$1")" = "$flow_flags " ] || fail "$1 kept only '$(flow_on "$1")' of $flow_flags"
  start_on "$1"
  download
  during=$(cat "$2")
  flow=$(flow_on "$1")
  download_done
  cmp -s /share/expected.dat "$work/FREQ.DAT" ||
    fail "FREQ.DAT differs: $(diff /share/expected.dat "$work/FREQ.DAT" | head -3)"
  log_briefly
  leave_tool 5
  expect_logged "$work/FREQ.DAT"
  [ -z "$flow" ] || fail "$1 kept $flow during the download"
  [ "$during" = 1 ] || fail "$3 was $during during the download, not 1"
  [ "$(cat "$2")" = "$before" ] || fail "$3 is $(cat "$2") after the program, not $before"
  echo "$3: $before, 1 during the download, $before again after the program"
}
case_port /dev/ttyS1 /sys/class/tty/ttyS1/rx_trig_bytes "ttyS1's receive trigger"
grep -q "line 9600 8N1" /share/sim16550.log || fail "the simulator behind ttyS1 never saw 9600 bps"
device_ready /dev/ttyUSB0
case_port /dev/ttyUSB0 /sys/bus/usb-serial/devices/ttyUSB0/latency_timer "ttyUSB0's latency timer"
grep -q "line 9600 8N1" /share/simftdi.log || fail "the simulator behind ttyUSB0 never saw 9600 bps"

# --- The adapter pulled mid-download, then plugged back. ---
begin "adapter pulled"
start_on /dev/ttyUSB0
download
wait_lines "$work/FREQ.DAT" 20 30
pulled=$(adapter_id)
ask_host unplug
start=$EPOCHREALTIME
expect_text "COMMUNICATION ERROR" 10
echo "ttyUSB0 pulled: COMMUNICATION ERROR $(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f", e - s }') s after the unplug"
first=$(lines "$work/FREQ.DAT")
[ "$first" -lt "$records" ] || fail "every record came in before the unplug"
whole_lines "$work/FREQ.DAT" "$frequency_record"
head -"$first" /share/expected.dat | cmp -s - "$work/FREQ.DAT" || fail "FREQ.DAT is no prefix of the memories"
t send-keys Space
expect_text "MAIN MENU:"
ask_host plug
adapter_back "$pulled"
download
download_done
{ head -"$first" /share/expected.dat; cat /share/expected.dat; } | cmp -s - "$work/FREQ.DAT" ||
  fail "the download after the plug is not whole"
leave_tool 5

# --- A user who is not root, and a second program on the port. ---
begin "not root"
for_user /dev/ttyS1
chmod 777 "$work"
start_owner() { # trace
  new_pane "cd '$work' && env HALVERN_COM1=/dev/ttyS1 HALVERN_TRACE='$1' TERM=tmux-256color /usr/bin/setpriv --reuid=1000 --regid=1000 --groups=20 -- /halvern/TRACEL20 2>>'$work/owner.err'; sleep 60"
  tool=TRACEL20
  past_title "Tracelle(tm)"
  find_tool_pid
}
rm -f "$work/FREQ.DAT"
start_owner "$work/trace.txt"
first_sock=$sock first_pid=$tool_pid
download
download_done
cmp -s /share/expected.dat "$work/FREQ.DAT" || fail "FREQ.DAT differs as a user who is not root"
[ "$(sysfs_tty ttyS1 rx_trig_bytes)" = 8 ] || fail "the trigger changed for a user who is not root"
# The first program holds the port while it logs; a second one is kept out. The second is
# started first, at its menu, so that its start does not stall the guest under the logging. A
# guest that a loaded host stalls can still make the logging fail (COMMUNICATION ERROR), and the
# first program then lets the port go two seconds later: such a try proves nothing and is made
# again.
start_owner /dev/null
second_sock=$sock second_pid=$tool_pid
kept_out=
for try in 1 2 3 4; do
  sock=$first_sock tool_pid=$first_pid
  t send-keys 4
  expect_text "0151.625000 MHz" 20
  sock=$second_sock tool_pid=$second_pid
  # The keys at once and the pane looked at twice a second only: every look is a tmux client,
  # which takes the guest's one processor from the logging.
  t send-keys 3 y
  for _ in $(seq 60); do
    sleep 0.5
    pane | grep -qE "COMMUNICATION ERROR|Download complete!" && break
  done
  second=$(pane)
  t send-keys Space
  expect_text "MAIN MENU:"
  sock=$first_sock tool_pid=$first_pid
  if ! pane | grep -qF "COMMUNICATION ERROR"; then
    grep -qF "COMMUNICATION ERROR" <<<"$second" ||
      fail "a second program took the port while the first was logging on it"
    kept_out=1
    break
  fi
  echo "not root: try $try: the logging failed in a stalled guest and let the port go"
  t send-keys Space
  expect_text "MAIN MENU:"
done
sock=$second_sock tool_pid=$second_pid
leave_tool 5
sock=$first_sock tool_pid=$first_pid
[ -n "$kept_out" ] || fail "the logging failed at every try"
grep -qF "COM1 (/dev/ttyS1): in use by another program" "$work/owner.err" ||
  fail "the second program did not tell why it was kept out: $(cat "$work/owner.err")"
t send-keys Escape
expect_text "MAIN MENU:"
leave_tool 5
[ "$(grep -c "receive trigger" "$work/trace.txt")" = 1 ] ||
  fail "the trace does not tell once that the trigger was left: $(grep "#" "$work/trace.txt")"
echo "not root: $(grep "receive trigger" "$work/trace.txt" | cut -c14-)"

# --- COM1 on the kernel's console. ---
begin "console"
com1=/dev/ttyS0
start_tool TRACEL20 "Tracelle(tm)"
download
expect_text "COMMUNICATION ERROR" 30
t send-keys Space
expect_text "MAIN MENU:"
leave_tool 5
grep -qF "COM1 (/dev/ttyS0): the system console; map COM1 to the instrument's port" \
  "$work/TRACEL20.err" || fail "the console was not refused: $(cat "$work/TRACEL20.err")"
touch /share/out/console-refused
echo "guest cases passed"
EOF

vm_run "$work/guest.sh" 240 || exit 1
[ -e "$work/share/out/console-refused" ] || fail "the guest did not get to the console case"
# The identification request, FE FE 9E E0, must never reach the console.
od -An -tx1 -v "$work/console.log" | tr -d '\n' | grep -q "fe fe 9e e0" &&
  fail "TRACEL20 wrote its request to the console"
echo "console: TRACEL20 left the console alone"
echo "vm tracel20: all cases passed"
