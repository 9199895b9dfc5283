#!/usr/bin/env bash
# The logging service in a Debian guest booted with systemd (debian_guest.lib), halvern-sim's
# Tracelle on the host behind the guest's FTDI adapter (ttyUSB0) and its 16550 (ttyS1), the
# units halvern-log@ttyUSB0 and halvern-log@ttyS1 started at boot with nobody logged in:
#   - the journal shows each frequency logged, in the order of the file; `systemctl status`
#     shows the unit running (READY) and the STATUS line with the count and the last frequency;
#     an owner in group halvern reads the file, others cannot;
#   - the adapter pulled for 30 s and plugged back: one loss line and one return line, both at
#     warning priority, and the logging goes on;
#   - `systemctl reload` after the file was moved: the records go on in a new file;
#   - `systemctl stop`: the unit inactive, not failed, the file whole lines.
# Usage: service_logging.sh BIN_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/debian_guest.lib"
dg_logging_needs

for port in ftdi 16550; do
  vm_serve "$port" tracelle --log-sequence=151625000,446006250,145500000,433925000 --log-cycle=40
done

cat >"$work/guest.sh" <<'GUEST'
source /share/guest.sh
on_failure() {
  systemctl status --no-pager 'halvern-log@*'
  journalctl -b --no-pager -n 40
}
record='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}$'
file_of() { echo "/var/lib/halvern/$1/FREQ.DAT"; }
count() { if [ -e "$1" ]; then wc -l <"$1"; else echo 0; fi; }
more_than() { # instance count seconds
  for _ in $(seq $(($3 * 10))); do
    [ "$(count "$(file_of "$1")")" -gt "$2" ] && return 0
    sleep 0.1
  done
  fail "$1: no more than $2 records within $3 s"
}
records_in_journal() { journalctl -q -u "halvern-log@$1" -o cat | grep -E "$record"; }
whole() { # file
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$1 ends in a partial line"
  ! grep -qvE "$record" "$1" || fail "$1 has a line that is no record"
}

begin "at boot"
timeout 120 systemctl is-system-running --wait >/dev/null
more_than ttyUSB0 4 60
more_than ttyS1 4 60
echo "logging at $(cut -d' ' -f1 /proc/uptime) s"
for instance in ttyUSB0 ttyS1; do
  journalctl --sync
  file=$(file_of "$instance")
  journal=$(records_in_journal "$instance")
  [ -n "$journal" ] && [ "$journal" = "$(head -n "$(wc -l <<<"$journal")" "$file")" ] ||
    fail "$instance: the journal's records are not the file's"
  shown=$(systemctl status --no-pager "halvern-log@$instance" 2>&1)
  grep -qE 'Active: active \(running\)' <<<"$shown" || fail "$instance: $shown"
  grep -qE 'Status: "logging, [0-9]+ frequencies, last [0-9]{4}\.[0-9]{6} MHz at ' <<<"$shown" ||
    fail "$instance: no STATUS line: $shown"
done
systemctl status --no-pager halvern-log@ttyUSB0 | head -n 6
ls -l "$(file_of ttyUSB0)"
useradd --no-create-home --groups halvern owner
useradd --no-create-home stranger
setpriv --reuid=owner --regid=owner --init-groups head -n 1 "$(file_of ttyUSB0)" | grep -qE "$record" ||
  fail "an owner in group halvern cannot read the file"
setpriv --reuid=stranger --regid=stranger --init-groups cat "$(file_of ttyUSB0)" >/dev/null 2>&1 &&
  fail "a user outside group halvern reads the file"

begin "the adapter pulled for 30 s"
ask_host unplug
sleep 30
before=$(count "$(file_of ttyUSB0)")
ask_host plug
more_than ttyUSB0 "$before" 20
echo "logging again at $(cut -d' ' -f1 /proc/uptime) s"
journalctl --sync
warnings=$(journalctl -q -u halvern-log@ttyUSB0 -p warning..warning -o cat)
echo "$warnings"
[ "$(grep -c 'asked again every 5 s$' <<<"$warnings")" = 1 ] &&
  [ "$(grep -c 'answers again' <<<"$warnings")" = 1 ] && [ "$(wc -l <<<"$warnings")" = 2 ] ||
  fail "the warnings: $warnings"
[ "$(systemctl show -p NRestarts --value halvern-log@ttyUSB0)" = 0 ] || fail "the unit was restarted"

begin "systemctl reload after the file was moved"
mv "$(file_of ttyS1)" "$(file_of ttyS1).1"
systemctl reload halvern-log@ttyS1 || fail "reload failed"
more_than ttyS1 0 10
whole "$(file_of ttyS1).1"

begin "systemctl stop"
systemctl stop halvern-log@ttyS1
state=$(systemctl show -p ActiveState --value halvern-log@ttyS1)/$(systemctl show -p Result --value halvern-log@ttyS1)
[ "$state" = inactive/success ] || fail "after the stop: $state"
whole "$(file_of ttyS1)"
last=$(journalctl -q -u halvern-log@ttyS1 -t TRACEL20 -o cat | tail -n 1)
grep -qE '^TRACEL20: [0-9]+ frequencies into /var/lib/halvern/ttyS1/FREQ.DAT$' <<<"$last" ||
  fail "the program's last line: $last"
GUEST
dg_boot "$work/guest.sh" 240 halvern-log@ttyUSB0.service halvern-log@ttyS1.service ||
  fail "the guest's checks failed"
