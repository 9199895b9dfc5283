# shellcheck shell=bash
# What the end-to-end scripts share: sourced as `source "$(dirname "$0")/lib.sh"` by a script
# that is run as `script BIN_DIR`.
#   bin, here, work    the programs' folder, the script's folder, a scratch folder (removed at exit)
#                      whose locks/ the tools keep their lock files in (HALVERN_LOCK_DIRS), never
#                      the machine's /run/lock
#   needs TOOL...      skips the script (status 77) when a host tool is missing
#   built PROGRAM...   fails when a program is not in bin
#   new_pane COMMAND [COLUMNS ROWS]   a tmux pane of its own (own server: socket sock) running COMMAND;
#                      every server is ended at exit and its socket file removed
#   t, pane            tmux on the current socket; the pane's text (capture-pane options pass on)
#   fail TEXT          the failure with the pane and the simulator's stderr, status 1; a script's
#                      on_failure function, when it has one, adds what else it wants shown
#   wait_for TEXT [SECONDS], expect_text TEXT [SECONDS]   the pane showing a text (default 5 s)
#   status_row         the pane's last row
#   title, expect_title PATTERN [SECONDS]   the pane's title (#{pane_title}); waiting for it to
#                      match the extended regular expression (default 5 s)
#   expect_reason TEXT the title "$tool: TEXT" while a failure dialog shows, and TEXT the line
#                      on stderr at exit; call it before leave_tool, check_reason after
#   serve ARGS...      halvern-sim ARGS, paced like a cable, on $work/line (replacing the one before)
#   serve_network ACCEPTER [PORT]   a ser2net of its own in front of $work/line, its accepter
#                      "telnet(rfc2217),tcp" or "tcp" on 127.0.0.1 (a free port, or PORT again):
#                      server_port; stop_network stops it (server_pid)
#   receiver, expect_receiver STATE [SECONDS]   the Kestrine board's state as halvern-sim writes
#                      it to $work/receiver (serve kestrine --status-file="$work/receiver");
#                      waiting for it to be STATE (default 5 s)
#   start_tool PROGRAM [TITLE]   the program on $com1 (default $work/line) in a fresh 80x25 pane
#                      (its stderr in $work/PROGRAM.err, $tool_env more of its environment),
#                      past its title; tool, tool_pid: its name and process
#   past_title [TITLE] the title screen (default "(tm)") gone with a key, the main menu shown
#   find_tool_pid      tool_pid: the process of $tool, a child of the pane's first process
#   leave_tool KEY     out through the exit confirmation; the program must have ended
#   start_shell [COLUMNS ROWS]   a bare shell in a fresh pane, for runs the shell watches
#   expect_restored STATUS       after a run under start_shell: status and terminal as before
#   device, holds PID  the device behind $work/line; whether process PID has a descriptor of it
#   lines FILE, wait_lines FILE COUNT SECONDS   a file's line count (0 when missing); waiting for it
#   whole_lines FILE PATTERN     a file that is not empty, every line of the pattern, the last ended
set -uo pipefail

bin=$(cd "${1:?usage: ${0##*/} BIN_DIR}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
e2e_name=$(basename "$0" .sh)
work=$(mktemp -d)
export HALVERN_LOCK_DIRS="$work/locks"
mkdir -m 1777 "$HALVERN_LOCK_DIRS"
sockets=()
sock=
sim_pid=
server_pid=
server_port=
com1=
tool_env=
tool=
tool_pid=
wait_seconds=5

e2e_cleanup() {
  local s
  # A server that ends leaves its socket file behind: removed with it.
  for s in "${sockets[@]}"; do
    tmux -L "$s" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$s"
  done
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  stop_network
  rm -rf "$work"
}
trap e2e_cleanup EXIT

needs() {
  local need
  for need in "$@"; do
    command -v "$need" >/dev/null || { echo "$need is missing"; exit 77; }
  done
}
built() {
  local program
  for program in "$@"; do
    [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is not built"; exit 1; }
  done
}

t() { tmux -L "$sock" "$@"; }
pane() { t capture-pane -p "$@" 2>/dev/null; }
fail() {
  echo "FAIL: ${case:+$case: }$*"
  if [ -n "$sock" ]; then
    echo "--- pane:"
    pane
  fi
  if [ -e "$work/sim.err" ]; then
    echo "--- simulator:"
    cat "$work/sim.err"
  fi
  if [ -s "$work/ser2net.log" ]; then
    echo "--- ser2net:"
    tail -20 "$work/ser2net.log"
  fi
  declare -F on_failure >/dev/null && on_failure
  exit 1
}
wait_for() {
  local tries=$(( ${2:-$wait_seconds} * 20 ))
  for _ in $(seq "$tries"); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
expect_text() { wait_for "$1" "${2:-$wait_seconds}" || fail "the pane never showed '$1'"; }
status_row() { pane | sed -n 25p; }
title() { t display -p '#{pane_title}'; }
expect_title() {
  local seen
  for _ in $(seq $(( ${2:-5} * 40 ))); do
    seen=$(title)
    [[ $seen =~ $1 ]] && return 0
    sleep 0.025
  done
  fail "the title never matched '$1' (it is '$seen')"
}
expect_reason() {
  local seen
  reason=$1
  for _ in $(seq 200); do
    seen=$(title)
    [ "$seen" = "$tool: $1" ] && return 0
    sleep 0.025
  done
  fail "the title is '$seen', not '$tool: $1'"
}
check_reason() {
  grep -qxF -- "$reason" "$work/$tool.err" ||
    fail "stderr does not say '$reason': $(cat "$work/$tool.err")"
}

# A new server for each pane: a server still going down would take the next session with it.
new_pane() {
  sock=halvern-$e2e_name-$$-${#sockets[@]}
  sockets+=("$sock")
  t -f /dev/null new-session -d -x "${2:-80}" -y "${3:-25}" "$1"
  t set-option -g status off
}

serve() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  rm -f "$work/line"
  "$bin/halvern-sim" "$@" --pace --link="$work/line" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
  [ -e "$work/line" ] || fail "halvern-sim made no line"
}

# Never the system's ser2net configuration: its own file, in the foreground (-n), its own port.
serve_network() {
  local device port
  device=$(readlink -f "$work/line")
  for _ in $(seq 20); do
    port=${2:-$((20000 + RANDOM % 40000))}
    if ss -Hltn "sport = :$port" | grep -q .; then
      sleep 0.1
      continue
    fi
    cat >"$work/ser2net.yaml" <<EOF
connection: &halvern
  accepter: $1,127.0.0.1,$port
  connector: serialdev,$device,9600n81,local
EOF
    ser2net -n -d -c "$work/ser2net.yaml" >>"$work/ser2net.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
      kill -0 "$server_pid" 2>/dev/null || break
      if ss -Hltn "sport = :$port" | grep -q .; then
        server_port=$port
        return 0
      fi
      sleep 0.05
    done
    stop_network
  done
  fail "ser2net did not listen"
}
stop_network() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null
  # A server that does not go within five seconds must not hold the script until ctest's limit.
  for _ in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=
}

receiver() { cat "$work/receiver" 2>/dev/null; }
expect_receiver() {
  for _ in $(seq $(( ${2:-5} * 20 ))); do
    [ "$(receiver)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the receiver is '$(receiver)', not '$1'"
}

start_tool() {
  tool=$1
  new_pane "cd '$work' && env HALVERN_COM1='${com1:-$work/line}' $tool_env TERM=tmux-256color '$bin/$tool' 2>'$work/$tool.err'; sleep 60"
  past_title "${2:-(tm)}"
  find_tool_pid
}
past_title() {
  expect_text "${1:-(tm)}"
  t send-keys Space
  expect_text "MAIN MENU:"
}
find_tool_pid() {
  tool_pid=$(pgrep -x "$tool" -P "$(t display -p '#{pane_pid}')")
  [ -n "$tool_pid" ] || fail "$tool's process was not found"
}
leave_tool() {
  t send-keys "$1"
  expect_text "EXIT TO DOS"
  t send-keys y
  for _ in $(seq 100); do kill -0 "$tool_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$tool_pid" 2>/dev/null && fail "$tool did not end"
  pane | grep -qF "MAIN MENU:" && fail "$tool did not end"
  t kill-server
}

# The shell records the terminal's modes before and after what it runs: $work/before, $work/after.
start_shell() {
  rm -f "$work/before" "$work/after"
  new_pane "env -i PATH=/usr/bin:/bin HOME=$work PS1='$ ' bash --norc --noprofile" "$@"
}
expect_restored() {
  expect_text "rc=$1"
  [ "$(t display -p '#{alternate_on}')" = 0 ] || fail "the program's screen is still shown"
  [ "$(t display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  for _ in $(seq 50); do [ -s "$work/after" ] && break; sleep 0.05; done
  cmp -s "$work/before" "$work/after" || fail "the terminal's modes differ after the program"
  pane | grep -qF BEFORE || fail "what the shell showed before the program is gone"
}

device() { readlink -f "$work/line"; }
# The whole name, as /dev/pts/1 is not /dev/pts/12 (the tool's own terminal, perhaps).
holds() {
  local fd line
  line=$(device)
  for fd in "/proc/$1/fd/"*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$line" ] && return 0
  done
  return 1
}

lines() { if [ -e "$1" ]; then wc -l <"$1"; else echo 0; fi; }
wait_lines() {
  for _ in $(seq $(( $3 * 20 ))); do [ "$(lines "$1")" -ge "$2" ] && return 0; sleep 0.05; done
  fail "$1 never reached $2 lines"
}
whole_lines() {
  [ -s "$1" ] || fail "$1 is empty"
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$1 ends in a partial line"
  grep -qvE "$2" "$1" && fail "$1 has a line that is not a whole record: $(grep -vE "$2" "$1" | head -1)"
  return 0
}
