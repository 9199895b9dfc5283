#!/usr/bin/env bash
# The Debian package, as a person gets it: built with CPack from a fresh optimised build, it
# holds the six programs, their manual pages and README, depends on the ncurses library and
# gives lintian nothing to report; unpacked into a scratch root, TRACEL20 runs from there in a
# terminal and its manual page is found by man. `cmake --install` lays out the same files under
# a prefix.
# Usage: package.sh BIN_DIR (the programs are built afresh; BIN_DIR must exist but is not used)
source "$(dirname "$0")/lib.sh"
src=$(cd "$here/../.." && pwd) || exit 1
needs cmake cpack dpkg-deb dpkg-shlibdeps tmux man lintian

programs=(TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim halvern-export)
# Runs a step with its output in a log, shown only when it fails.
step() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log"; fail "$name failed"; }
}

# A build of its own, at a lower priority than the tests that run beside it.
step configure cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF
step build nice -n 10 cmake --build "$work/build" -j "${JOBS:-$(nproc)}"
step cpack bash -c "cd '$work/build' && cpack -G DEB"
debs=("$work"/build/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# What is in it.
contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot read $deb"
for program in "${programs[@]}"; do
  grep -qE "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$contents" ||
    fail "the package has no executable usr/bin/$program"
  grep -qE " \./usr/share/man/man1/$program\.1\.gz\$" <<<"$contents" ||
    fail "the package has no usr/share/man/man1/$program.1.gz"
done
# README's advice on connecting the instrument (the ports, who shares them) goes with it.
readme=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/halvern-tools/README.md.gz |
  gzip -dc) || fail "the package has no usr/share/doc/halvern-tools/README.md.gz"
for text in "## Connecting the instrument" "HALVERN_COM1" "/proc/locks"; do
  grep -qF -- "$text" <<<"$readme" || fail "the packaged README lacks '$text'"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -qE '(^|, )(libncursesw6|libtinfo6)( |,|$)' <<<"$depends" ||
  fail "the package does not depend on the ncurses library: Depends: $depends"
[ "$(dpkg-deb -f "$deb" Package)" = halvern-tools ] || fail "the package is not halvern-tools"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "the package is for $(dpkg-deb -f "$deb" Architecture), not this $(dpkg --print-architecture) machine"

# What Debian's own checker says: no error and no warning.
# lintian keeps a cache in TMPDIR: the scratch folder, so that nothing is left in /tmp.
verdict=$(TMPDIR="$work" lintian "$deb" 2>&1 | grep -E '^[EW]: ')
[ -z "$verdict" ] || fail "lintian: $verdict"
# The changelog's newest entry is the package's version.
version=$(dpkg-deb -f "$deb" Version)
newest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/halvern-tools/changelog.gz |
  gzip -dc | head -n 1)
[[ "$newest" == "halvern-tools ($version) "* ]] ||
  fail "the changelog starts with '$newest', not version $version"

# The logging service: its template unit, its user from sysusers.d, the maintainer script that
# makes the user; its exposure, as systemd rates the unit's sandboxing, is OK or better.
for file in ./usr/lib/systemd/system/halvern-log@.service ./usr/lib/sysusers.d/halvern-tools.conf; do
  grep -qE "^-rw-r--r-- .* ${file//./\\.}\$" <<<"$contents" || fail "the package has no $file"
done
dpkg-deb -I "$deb" postinst | grep -qF 'systemd-sysusers' || fail "the postinst makes no user"
if command -v systemd-analyze >/dev/null; then
  unit_root="$work/unit-root"
  dpkg-deb -x "$deb" "$unit_root" || fail "dpkg-deb -x failed"
  rating=$(systemd-analyze security --offline=true --root="$unit_root" \
    halvern-log@ttyUSB0.service 2>&1 | grep -o 'Overall exposure level.*')
  [[ $rating =~ :\ [0-9.]+\ (OK|SAFE|PERFECT) ]] || fail "the unit is rated: $rating"
fi

# Unpacked into a scratch root: TRACEL20 from there, its COM1 a device that does not exist (tried
# at a download, the port's first use) and its wire trace in a folder that does not exist; both
# are told on stderr at the end.
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
mkdir -p "$work/run"
new_pane "cd '$work/run' && HALVERN_COM1='$work/no-such-com1' HALVERN_TRACE='$work/no-such-folder/trace.txt' \
   '$root/usr/bin/TRACEL20' 2>'$work/stderr'; echo \$? >'$work/status'; sleep 30"
expect_text "& Logging Software"
t send-keys x
expect_text "MAIN MENU:"
t send-keys 3 y
expect_text "COMMUNICATION ERROR" 15
t send-keys Space
expect_text "<5>  Exit to DOS"
t send-keys 5
expect_text "EXIT TO DOS"
t send-keys y
for _ in $(seq 100); do
  [ -s "$work/status" ] && break
  sleep 0.05
done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "TRACEL20 did not end with status 0"
grep -qF "COM1 ($work/no-such-com1): No such file or directory" "$work/stderr" ||
  fail "TRACEL20 did not tell why COM1 could not be opened: $(cat "$work/stderr")"
grep -qF "HALVERN_TRACE=$work/no-such-folder/trace.txt: No such file or directory" \
  "$work/stderr" || fail "TRACEL20 did not tell that its trace could not be opened"

# The installed manual page, by file and by name.
page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/TRACEL20.1.gz" 2>&1) ||
  fail "man -l cannot show TRACEL20.1.gz"
for text in "TRACEL20" "COMMUNICATION ERROR" "HALVERN_COM1" "WIRE TRACE"; do
  grep -qE "${text// / +}" <<<"$page" || fail "the rendered TRACEL20.1 lacks '$text'"
done
by_name=$(MANWIDTH=80 man -M "$root/usr/share/man" halvern-sim 2>&1)
grep -qF "pseudo-terminal" <<<"$by_name" ||
  fail "man finds no halvern-sim page under the unpacked root: $by_name"

# cmake --install lays out the same programs and pages under a prefix.
step install cmake --install "$work/build" --prefix "$work/prefix"
for program in "${programs[@]}"; do
  [ -x "$work/prefix/bin/$program" ] || fail "cmake --install put no bin/$program"
  [ -f "$work/prefix/share/man/man1/$program.1.gz" ] ||
    fail "cmake --install put no share/man/man1/$program.1.gz"
done
usage=$("$work/prefix/bin/halvern-sim" --help 2>&1)
grep -qF "usage: halvern-sim" <<<"$usage" || fail "the installed halvern-sim does not run: $usage"
converted=$(printf '"0146.520000",00127\n' | "$root/usr/bin/halvern-export" csv - 2>&1)
grep -qx -- "-,1,memory,,,146.520000,127,,,,,,," <<<"$converted" ||
  fail "the packaged halvern-export does not convert a record: $converted"

echo "package: $(basename "$deb"), Depends: $depends"
