# Shared by the bench/*.bench scripts (sourced, not run): rows of the table, halvern-sim on a
# pseudo-terminal, a tool in its own tmux server, CPU time of a process.
#
#   row FIGURE VALUE GOAL        one row: bench/run lays the rows out and judges the goals
#                                (">= X", "< X", "A..B", "-" for a figure without a goal)
#   start_sim INSTRUMENT OPT...  halvern-sim serving on $work/line; sim_pid (one left running
#                                by a step that failed is ended first)
#   stop_sim
#   start_server OPTIONS         a ser2net of its own (never the system's configuration) in
#                                front of $work/line, rfc2217 on a free loopback port: port,
#                                server_pid; OPTIONS: its connection's options lines
#   stop_server
#   start_tool TOOL              the tool in tmux (80x25, TERM tmux-256color) on $com1 (default
#                                $work/line), its working directory $work; tool_pid
#   stop_tool
#   t ARGS                       tmux on this script's own server
#   shows TEXT, wait_for TEXT SECONDS, wait_gone TEXT SECONDS (whole seconds)
#   look_after LEAD TEXT SECONDS wait_for TEXT SECONDS after LEAD seconds without a look;
#                                status 2 when TEXT is there at the first look already
#   paced_lead BYTES BPS         0.97 of the line's limit for BYTES at BPS (seconds)
#   download_done BYTES BPS      "Download complete!" of a paced download of BYTES at BPS,
#                                first looked for after paced_lead
#   cpu_ms PID                   CPU time of a process so far, all its threads, in ms
#   now                          seconds since the epoch, to the nanosecond
#   ratio A B [DIGITS]           A / B
#   median V...                  the middle value
#   runs                         how often a paced action is measured ($HALVERN_BENCH_RUNS, 3)
#   paced_rows NAME BYTES BPS    the rows of a paced action from the runs in walls[] (seconds)
#                                and cpus[] (the tool's CPU / wall): median time, the line's
#                                limit, efficiency, the slowest and fastest run, CPU / wall
bin=${HALVERN_BIN:?HALVERN_BIN is not set: run bench/run}
bench_bin=${HALVERN_BENCH_BIN:-$bin}
script_name=$(basename "$0" .bench)
sock=halvern-bench-$script_name-$$
work=$(mktemp -d)
sim_pid=
tool_pid=
com1=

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

# Each look runs a tmux client, hundreds a second: while a program is measured, that load would
# be measured with it (a bigger program suffers more from the caches it spoils). A measurement
# that cannot end sooner than LEAD (a paced download takes the line's limit at least) looks
# only after it.
look_after() { # lead text seconds
  sleep "$1"
  shows "$2" && return 2
  wait_for "$2" "$3"
}

# 0.97 of a paced download's line limit: it cannot end sooner.
paced_lead() { awk -v b="$1" -v r="$2" 'BEGIN { printf "%.3f", b * 10 / r * 0.97 }'; } # bytes bps

download_done() { # bytes bps
  look_after "$(paced_lead "$1" "$2")" "Download complete!" $(($1 * 10 / $2 * 2 + 30)) || {
    echo "$script_name.bench: the download did not end as a paced line allows" >&2
    return 1
  }
}

now() { echo "$EPOCHREALTIME"; }
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-3}" 'BEGIN { x = b > 0 ? a / b : 0; printf "%." d "f", x }'; }

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

runs=${HALVERN_BENCH_RUNS:-3}
walls=()
cpus=()

paced_rows() { # name bytes bps
  local wall limit slowest fastest
  wall=$(median "${walls[@]}")
  limit=$(awk -v b="$2" -v r="$3" 'BEGIN { printf "%.3f", b * 10 / r }')
  slowest=$(printf '%s\n' "${walls[@]}" | sort -g | tail -1)
  fastest=$(printf '%s\n' "${walls[@]}" | sort -g | head -1)
  row "$1: seconds (median of ${#walls[@]} runs)" "$wall" "-"
  row "$1: line limit (s)" "$limit" "-"
  row "$1: efficiency (line limit / time)" "$(ratio "$limit" "$wall")" ">= 0.97"
  row "$1: efficiency of the slowest and the fastest run" \
    "$(ratio "$limit" "$slowest" 2)..$(ratio "$limit" "$fastest" 2)" "-"
  row "$1: tool CPU / wall" "$(median "${cpus[@]}")" "< 0.02"
  walls=()
  cpus=()
}

# The tool's CPU over the wall between two readings: cpu0 cpu1 (ms) start end (s).
cpu_over_wall() { awk -v a="$1" -v b="$2" -v s="$3" -v e="$4" 'BEGIN { printf "%.4f", (b - a) / 1000 / (e - s) }'; }
seconds_between() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }

cpu_ms() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.3f", ns / 1e6 }'
}

# Ends the background process whose PID the variable VAR holds, and empties VAR.
stop_background() { # var
  local -n pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}

start_sim() { # instrument options...
  stop_sim
  rm -f "$work/line"
  "$bin/halvern-sim" "$@" --link="$work/line" >/dev/null 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 200); do [ -e "$work/line" ] && return 0; sleep 0.01; done
  echo "$script_name.bench: halvern-sim $1 did not start: $(cat "$work/sim.err")" >&2
  return 1
}
stop_sim() { stop_background sim_pid; }

server_pid=
start_server() { # options
  local device
  device=$(readlink -f "$work/line")
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    ss -Hltn "sport = :$port" | grep -q . && continue
    printf 'connection: &bench\n  accepter: telnet(rfc2217),tcp,127.0.0.1,%s\n  connector: serialdev,%s,9600n81,local\n%b' \
      "$port" "$device" "$1" >"$work/ser2net.yaml"
    ser2net -n -d -c "$work/ser2net.yaml" >"$work/ser2net.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
      ss -Hltn "sport = :$port" | grep -q . && return 0
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.02
    done
    stop_server
  done
  echo "$script_name.bench: ser2net did not listen" >&2
  return 1
}
stop_server() { stop_background server_pid; }

start_tool() { # tool
  t -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$work' && exec env HALVERN_COM1='${com1:-$work/line}' TERM=tmux-256color '$bin/$1'"
  t set-option -g status off
  tool_pid=$(t display -p '#{pane_pid}')
}
stop_tool() {
  t kill-server 2>/dev/null
  tool_pid=
}

cleanup() {
  stop_tool
  stop_server
  stop_sim
  rm -rf "$work"
}
trap cleanup EXIT

for program in TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim; do
  [ -x "$bin/$program" ] || { echo "$script_name.bench: $bin/$program is not built" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "$script_name.bench: tmux is missing" >&2; exit 1; }
