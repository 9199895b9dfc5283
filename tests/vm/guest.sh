# shellcheck shell=bash
# What a guest script shares, sourced as `source /share/guest.sh`: the end-to-end helpers
# (../e2e/lib.sh) with the programs in /halvern, and
#   begin CASE              names the case for fail, and tells it with the guest's uptime
#   ask_host WORD...        the host's on_ask does it; fails when the host could not
#   device_ready PATH       waits (10 s) for a device node to be there
#   for_user PATH...        a device as udev leaves it: group dialout, read and write for it
#   as_owner COMMAND...     COMMAND as "owner", a user who is not root (dialout member)
#   sysfs_tty NAME FILE     an attribute of /sys/class/tty/NAME
#   result FILE...          copies files out to the host (share/out)
#   adapter_id, adapter_back OLD_ID   the FTDI adapter plugged now; waiting for a new one
#   $uart                   the board's UART behind the host's port 16550: a PC's 16550
#                           (ttyS1, beside the console), an ARM board's PL011 (ttyAMA0)
set -- /halvern
source /share/lib.sh
export LANG=C.UTF-8
case $(uname -m) in
  aarch64) uart=/dev/ttyAMA0 ;;
  *) uart=/dev/ttyS1 ;;
esac

begin() {
  case=$1
  echo "[$(cut -d' ' -f1 /proc/uptime) s] $1"
}

ask_count=0
ask_host() {
  ask_count=$((ask_count + 1))
  echo "$*" >"/share/asking.$ask_count"
  mv "/share/asking.$ask_count" "/share/ask.$ask_count"
  for _ in $(seq 400); do
    if [ -e "/share/done.$ask_count" ]; then
      [ "$(cat "/share/done.$ask_count")" = ok ] && return 0
      fail "the host could not do: $*"
    fi
    sleep 0.05
  done
  fail "the host did not answer: $*"
}
device_ready() {
  for _ in $(seq 200); do [ -c "$1" ] && return 0; sleep 0.05; done
  fail "$1 never appeared"
}
for_user() { chgrp dialout "$@" && chmod 660 "$@"; }
as_owner() { /usr/bin/setpriv --reuid=1000 --regid=1000 --groups=20 -- "$@"; }
sysfs_tty() { cat "/sys/class/tty/$1/$2" 2>/dev/null; }
result() { cp "$@" /share/out/; }
# The FTDI adapter's USB device number: a new one at every plug.
adapter_id() { cat "$(readlink -f /sys/bus/usb-serial/devices/ttyUSB0)/../../devnum" 2>/dev/null; }
# Waits (10 s) for ttyUSB0 on an adapter other than OLD_ID.
adapter_back() { # old_id
  for _ in $(seq 200); do
    [ -c /dev/ttyUSB0 ] && [ -n "$(adapter_id)" ] && [ "$(adapter_id)" != "$1" ] && return 0
    sleep 0.05
  done
  fail "the adapter did not come back"
}
