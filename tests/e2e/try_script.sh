#!/usr/bin/env bash
# README's first command as a person types it, in lower case: ./try builds what it needs with
# its progress on show (into build/, the default preset), runs the tool against its simulated
# instrument, and at the end shows the simulator's last messages and leaves nothing in the
# temporary directory; cpack then packages what it built. Ctrl-Z stops the whole job, the
# script and its simulator with the tool, so the shell's prompt comes back; after `fg` the screen
# is drawn anew and the tool works with the simulator. A tool it does not know gets the usage and
# status 2.
# Usage: try_script.sh BIN_DIR (./try builds its own programs; BIN_DIR is not used)
source "$(dirname "$0")/lib.sh"
needs tmux cmake ninja
src=$(cd "$here/../.." && pwd) || exit 1
mkdir -p "$work/tmp" "$work/run"

"$src/try" FOO >"$work/out" 2>&1
status=$?
[ "$status" = 2 ] || fail "./try FOO: status $status, wanted 2"
grep -qF "usage: ./try TOOL" "$work/out" || fail "./try FOO: no usage: $(cat "$work/out")"

# A job-control shell: the kernel discards a stop in an orphaned process group.
new_pane "exec env PS1='$ ' bash --norc --noprofile -i"
t send-keys "cd '$work/run'" Enter
t send-keys "TMPDIR='$work/tmp' JOBS=${JOBS:-2} TERM=tmux-256color nice -n 10 '$src/try' kestrine" Enter
expect_text "./try: building KESTRINE"
expect_text "CI-V Interface Test Software" 300
ls "$work/tmp" | grep -q '^halvern-try-' || fail "no scratch folder while the tool runs"
t send-keys x
expect_text "MAIN MENU:"

case="Ctrl-Z under ./try"
pane >"$work/menu"
script_pid=$(pgrep -P "$(t display -p '#{pane_pid}')")
job=$(pgrep -P "$script_pid" | tr '\n' ' ')
[ "$(wc -w <<<"$job")" = 2 ] || fail "./try runs '$job', not the tool and the simulator"
t send-keys C-z
expect_text "Stopped" 5
for pid in $script_pid $job; do
  for _ in $(seq 100); do [[ $(ps -o stat= -p "$pid") == T* ]] && break; sleep 0.05; done
  [[ $(ps -o stat= -p "$pid") == T* ]] || fail "$(ps -o comm= -p "$pid") is not stopped"
done
t send-keys "echo PROMPT-BACK" Enter
expect_text "PROMPT-BACK"
[ -e "$(echo "$work"/tmp/halvern-try-*/com1)" ] || fail "the simulator's line is gone while stopped"
t send-keys "fg; echo \"rc=\$?\"" Enter
for _ in $(seq 100); do pane | cmp -s - "$work/menu" && break; sleep 0.05; done
pane | cmp -s - "$work/menu" || fail "after fg the screen is not as it was: $(pane | diff "$work/menu" - | head -5)"
t send-keys 4 3
expect_text "WFM"
t send-keys 6
expect_text "EXIT TO DOS"
t send-keys y
expect_text "rc=0"
pane -S -50 | grep -qE '^\[[0-9]+/[0-9]+\] ' || fail "no build progress was shown"
pane -S -50 | grep -qF "receiver: WFM" || fail "the simulator's messages were not shown"
[ -z "$(ls -A "$work/tmp")" ] || fail "./try left $(ls -A "$work/tmp") in the temporary directory"
# What ./try built is the whole package: README's cpack works in build/ next (its output kept in
# the scratch folder).
if command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$src/build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB after ./try: $(tail -n 5 "$work/cpack.log")"
  ls "$work/package"/halvern-tools_*.deb >/dev/null 2>&1 || fail "cpack after ./try made no .deb"
fi
echo "try_script: all cases passed"
