#!/usr/bin/env bash
# The package in a Debian guest booted with systemd (debian_guest.lib): the system comes up with
# nothing failed; the package made the logging service's user, a member of dialout; systemd
# finds nothing wrong with halvern-log@ for a plain and a /dev/serial/by-id instance, whose
# escaped name gives the device's path and a state folder of its own; its exposure is rated OK
# or better.
# Usage: service_package.sh BIN_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/debian_guest.lib"
vm_needs
dg_needs
dg_image

cat >"$work/guest.sh" <<'GUEST'
source /share/guest.sh
begin "the system is up"
state=$(timeout 120 systemctl is-system-running --wait)
echo "up: $state at $(cut -d' ' -f1 /proc/uptime) s"
[ "$state" = running ] || fail "the system is $state: $(systemctl --failed --no-legend)"

begin "the service's user"
IFS=: read -r _ _ _ _ _ home shell < <(getent passwd halvern) || fail "no user halvern"
[ "$home" = /var/lib/halvern ] && [ "$shell" = /usr/sbin/nologin ] ||
  fail "user halvern: home $home, shell $shell"
id -nG halvern | grep -qw dialout || fail "halvern is not in dialout: $(id -nG halvern)"

by_id='serial-by\x2did-usb\x2dFTDI_FT232R_A1\x2dif00\x2dport0'
begin "systemd-analyze verify"
said=$(systemd-analyze verify halvern-log@ttyUSB0.service "halvern-log@$by_id.service" 2>&1)
[ -z "$said" ] || fail "verify: $said"

begin "the by-id instance"
[ "$(systemd-escape serial/by-id/usb-FTDI_FT232R_A1-if00-port0)" = "$by_id" ] ||
  fail "systemd-escape gives another name"
shown=$(systemctl show -p Environment -p StateDirectory "halvern-log@$by_id.service")
grep -qF 'PORT=/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0' <<<"$shown" &&
  grep -qxF "StateDirectory=\"halvern/${by_id//\\/\\\\}\"" <<<"$shown" ||
  fail "the instance's settings: $shown"

begin "systemd-analyze security"
rating=$(systemd-analyze security --no-pager halvern-log@ttyUSB0.service 2>&1 | grep -o 'Overall exposure level.*')
echo "$rating"
[[ $rating =~ :\ [0-9.]+\ (OK|SAFE|PERFECT) ]] || fail "rated $rating"
GUEST
if ! dg_boot "$work/guest.sh" 180; then
  fail "the guest's checks failed"
fi
