#!/usr/bin/env bash
# Power cuts of the logging service in a Debian guest booted with systemd (debian_guest.lib):
# halvern-log@ttyS1 logs a recorder whose frequency changes every few requests (halvern-sim on
# the host behind the 16550), and QEMU is ended by QMP quit, no shutdown, at a random moment
# while it logs; the same disk boots again, and so on. After each cut the file on the disk
# (read once ext4's journal is replayed) holds only whole lines, and every new frequency whose
# reply was followed by a next request on the wire (the simulator's log) is in it, in order:
# at most the record under way at the cut may be missing.
# Usage: service_power_cut.sh BIN_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/debian_guest.lib"
dg_logging_needs
cuts=${HALVERN_POWER_CUTS:-4}
record='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}$'

# The new frequencies a run acknowledged: each current-frequency reply that a request followed,
# those that differ from the one before (the first run's first is compared with 0000.000000).
acknowledged() { # wire_log
  awk '$2 == "in" {
         n = split(reply, b, " ")
         if (n == 11 && b[1] b[2] b[3] b[4] b[5] b[11] == "FEFEE09E03FD") {
           f = b[10] b[9] "." b[8] b[7] b[6]
           if (f != last) print f
           last = f
         }
         reply = ""
         next
       }
       $2 == "out" { for (i = 3; i <= NF; i++) reply = reply (reply == "" ? "" : " ") $i }
       BEGIN { last = "0000.000000" }' "$1"
}
# Each run's acknowledged frequencies, in the file in order; after each run's at most one more.
check_file() { # file wire_logs...
  python3 - "$@" <<'PY'
import sys
got = [line[:11] for line in open(sys.argv[1]).read().splitlines()]
runs = [open(f).read().split() for f in sys.argv[2:]]
def fits(at, run):
    if run == len(runs):
        return at == len(got)
    want = runs[run]
    if got[at:at + len(want)] != want:
        return False
    return fits(at + len(want), run + 1) or (at + len(want) < len(got) and fits(at + len(want) + 1, run + 1))
sys.exit(0 if fits(0, 0) else 1)
PY
}

cat >"$work/guest.sh" <<'GUEST'
sleep 600
GUEST
# The moment: 2 to 8 s after the first frequency request of this boot (the boot takes 11 to
# 15 s under TCG), the guest killed a random part of a second into it.
cut_moment=
power_cut() {
  for _ in $(seq 900); do
    grep -q ' in  FE FE 9E E0 03 FD' "$work/wire.$cut" 2>/dev/null && break
    kill -0 "$vm_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  cut_moment=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 2 + 6 * r / 32768 }')
  sleep "$cut_moment"
}
dg_cut=power_cut
dg_keep_disk=1
rm -f "$work/disk.img"
for cut in $(seq "$cuts"); do
  vm_serve 16550 tracelle --log-sequence=151625000,446006250,145500000,433925000,162550000 \
    --log-cycle=3 --log="$work/wire.$cut"
  dg_boot "$work/guest.sh" 120 halvern-log@ttyS1.service
  acknowledged "$work/wire.$cut" >"$work/acknowledged.$cut"
  dg_file "$work/disk.img" /var/lib/halvern/ttyS1/FREQ.DAT >"$work/FREQ.DAT"
  echo "cut $cut, $cut_moment s into the logging: $(wc -l <"$work/acknowledged.$cut") new" \
    "frequencies acknowledged, the file $(wc -l <"$work/FREQ.DAT") lines"
  [ -s "$work/acknowledged.$cut" ] || fail "cut $cut: nothing was logged before the cut"
  whole_lines "$work/FREQ.DAT" "$record"
  # shellcheck disable=SC2046
  check_file "$work/FREQ.DAT" $(ls -1v "$work"/acknowledged.*) ||
    fail "cut $cut: an acknowledged frequency is missing from the file"
done
