# Shared by the bench/*.bench scripts (sourced, not run): rows of the table, halvern-sim on a
# pseudo-terminal, a tool in its own tmux server, CPU time of a process.
#
#   row FIGURE VALUE GOAL        one row: bench/run lays the rows out and judges the goals
#                                (">= X", "< X", "A..B", "-" for a figure without a goal)
#   start_sim INSTRUMENT OPT...  halvern-sim serving on $work/line; sim_pid
#   stop_sim
#   start_tool TOOL              the tool in tmux (80x25, TERM tmux-256color) on $work/line, its
#                                working directory $work; tool_pid
#   stop_tool
#   t ARGS                       tmux on this script's own server
#   shows TEXT, wait_for TEXT SECONDS, wait_gone TEXT SECONDS (whole seconds)
#   cpu_ms PID                   CPU time of a process so far, all its threads, in ms
#   now                          seconds since the epoch, to the nanosecond
#   ratio A B [DIGITS]           A / B
bin=${HALVERN_BIN:?HALVERN_BIN is not set: run bench/run}
bench_bin=${HALVERN_BENCH_BIN:-$bin}
script_name=$(basename "$0" .bench)
sock=halvern-bench-$script_name-$$
work=$(mktemp -d)
sim_pid=
tool_pid=

row() { printf '%s\t%s\t%s\n' "$1" "$2" "$3"; }

t() { tmux -L "$sock" "$@"; }
shows() { t capture-pane -p 2>/dev/null | grep -qF -- "$1"; }
wait_for() { # text seconds
  local end=$(( ${EPOCHREALTIME/./} + $2 * 1000000 ))
  until shows "$1"; do
    (( ${EPOCHREALTIME/./} > end )) && { echo "$script_name.bench: never saw '$1'" >&2; return 1; }
    sleep 0.002
  done
  return 0
}
wait_gone() { # text seconds
  local end=$(( ${EPOCHREALTIME/./} + $2 * 1000000 ))
  while shows "$1"; do
    (( ${EPOCHREALTIME/./} > end )) && { echo "$script_name.bench: '$1' stayed" >&2; return 1; }
    sleep 0.002
  done
  return 0
}

now() { echo "$EPOCHREALTIME"; }
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-3}" 'BEGIN { x = b > 0 ? a / b : 0; printf "%." d "f", x }'; }

cpu_ms() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.3f", ns / 1e6 }'
}

start_sim() { # instrument options...
  rm -f "$work/line"
  "$bin/halvern-sim" "$@" --link="$work/line" >/dev/null 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 200); do [ -e "$work/line" ] && return 0; sleep 0.01; done
  echo "$script_name.bench: halvern-sim $1 did not start: $(cat "$work/sim.err")" >&2
  return 1
}
stop_sim() {
  [ -n "$sim_pid" ] || return 0
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=
}

start_tool() { # tool
  t -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$work' && exec env HALVERN_COM1='$work/line' TERM=tmux-256color '$bin/$1'"
  t set-option -g status off
  tool_pid=$(t display -p '#{pane_pid}')
}
stop_tool() {
  t kill-server 2>/dev/null
  tool_pid=
}

cleanup() {
  stop_tool
  stop_sim
  rm -rf "$work"
}
trap cleanup EXIT

for program in TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim; do
  [ -x "$bin/$program" ] || { echo "$script_name.bench: $bin/$program is not built" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "$script_name.bench: tmux is missing" >&2; exit 1; }
