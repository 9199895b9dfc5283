#!/usr/bin/env bash
# The tools' actions from the command line, run as scripts and cron run them, against
# halvern-sim on a pseudo-terminal paced like a cable: no terminal (stdin from /dev/null or
# closed, TERM unset, setsid, cron's bare environment). The file and the bytes on the wire are
# the menu action's (the menu driven in tmux); each outcome has its exit status and its last
# line on stderr; a download pipes into halvern-export; logging stopped by SIGTERM ends with
# status 0 and the file whole, its records on stdout as they came; a download interrupted ends
# with 128 + the signal; under nohup a hangup stays ignored; on a terminal stderr the progress
# is one line redrawn in place.
# Usage: command_line_actions.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux setsid
built TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim halvern-export

# act PROGRAM ARGS...: run in $work/run as cron would (no terminal, no TERM, own session),
# its status in $status, stdout in $work/out, stderr in $work/err
act() {
  mkdir -p "$work/run"
  [ -z "${trace:-}" ] || rm -f "$trace"
  (cd "$work/run" && env -i PATH=/usr/bin:/bin HOME="$work" LOGNAME=cron SHELL=/bin/sh \
    HALVERN_LOCK_DIRS="$HALVERN_LOCK_DIRS" ${trace:+HALVERN_TRACE=$trace} \
    setsid -w "$bin/$1" "${@:2}" </dev/null >"$work/out" 2>"$work/err")
  status=$?
}
last_line() { tail -n 1 "$work/err"; }
expect_outcome() { # what, status, last line
  [ "$status" = "$2" ] || fail "$1: status $status, wanted $2; stderr: $(cat "$work/err")"
  [ "$(last_line)" = "$3" ] || fail "$1: the last line is '$(last_line)', wanted '$3'"
}
# The data bytes of a wire trace, each direction joined: bursts may split otherwise.
wire() { grep -E "^ +[0-9.]+ COM1 $2 " "$1" | sed -E 's/^ +[0-9.]+ COM1 . //; s/  \|.*//' | tr '\n' ' '; }
same_wire() {
  for way in '>' '<'; do
    [ -n "$(wire "$1" "$way")" ] || fail "$3: nothing went $way in $1"
    [ "$(wire "$1" "$way")" = "$(wire "$2" "$way")" ] || fail "$3: the bytes $way differ:
menu:         $(wire "$1" "$way" | cut -c1-300)
command line: $(wire "$2" "$way" | cut -c1-300)"
  done
}
# The menu action in tmux, its trace in $work/menu.trace; its file is left in $work.
by_menu() { # program, title, keys..., then the text that ends the action
  local program=$1 title=$2
  shift 2
  rm -f "$work/menu.trace"
  tool_env="HALVERN_TRACE=$work/menu.trace" start_tool "$program" "$title"
  while [ $# -gt 1 ]; do
    t send-keys "$1"
    shift
    sleep 0.2
  done
  expect_text "$1" 20
}

# --- The same file and bytes as the menu, per tool ---------------------------------------------
serve tracelle --memories=60
by_menu TRACEL20 "Tracelle(tm)" 3 y "Download complete!"
t send-keys Space
leave_tool 5
serve tracelle --memories=60
trace=$work/cli.trace act TRACEL20 --download --port "$work/line"
expect_outcome "TRACEL20 --download" 0 "TRACEL20: 60 memories into FREQ.DAT"
grep -qxF "TRACEL20: downloading from COM1 ($work/line) into FREQ.DAT" "$work/err" ||
  fail "TRACEL20 --download: no start line: $(cat "$work/err")"
cmp "$work/FREQ.DAT" "$work/run/FREQ.DAT" || fail "TRACEL20: FREQ.DAT differs from the menu's"
same_wire "$work/menu.trace" "$work/cli.trace" "TRACEL20 --download"
[ -s "$work/out" ] && fail "TRACEL20 --download wrote to stdout: $(head -3 "$work/out")"

rm -f "$work/MEMORY.TXT" "$work/run/MEMORY.TXT"
serve rivelon --banks=3,0,12,0,0,0,1,0,0,2 --log-entries=9
by_menu RIVDL_20 "Rivelon(tm)" 3 y "Download complete!"
t send-keys Space
leave_tool 4
serve rivelon --banks=3,0,12,0,0,0,1,0,0,2 --log-entries=9
trace=$work/cli.trace act RIVDL_20 --download --port "$work/line"
expect_outcome "RIVDL_20 --download" 0 "RIVDL_20: 27 records into MEMORY.TXT"
cmp "$work/MEMORY.TXT" "$work/run/MEMORY.TXT" || fail "RIVDL_20: MEMORY.TXT differs from the menu's"
same_wire "$work/menu.trace" "$work/cli.trace" "RIVDL_20 --download"

rm -f "$work/FREQ.DAT" "$work/run/FREQ.DAT"
serve mardock --address=B5 --rate=2400 --memories=15
by_menu MARDOCK "Mardock(tm)" 2 3 3 5 5 y "Download complete!"
t send-keys Space
leave_tool 6
serve mardock --address=B5 --rate=2400 --memories=15
trace=$work/cli.trace act MARDOCK --download --rate 2400 --address B5 --port "$work/line"
expect_outcome "MARDOCK --download" 0 "MARDOCK: 15 memories into FREQ.DAT"
cmp "$work/FREQ.DAT" "$work/run/FREQ.DAT" || fail "MARDOCK: FREQ.DAT differs from the menu's"
same_wire "$work/menu.trace" "$work/cli.trace" "MARDOCK --download"

serve kestrine --rate=4800 --address=8A
by_menu KESTRINE "Kestrine(tm)" 2 2 3 A 4 1 5 445.0125 Enter "MAIN MENU:"
sleep 1
leave_tool 6
serve kestrine --rate=4800 --address=8A
trace=$work/cli.trace act KESTRINE --mode AM --frequency 445.0125 --rate 4800 --address 8a \
  --port "$work/line"
expect_outcome "KESTRINE --mode --frequency" 0 "KESTRINE: receiver set to AM 445.01250 MHz"
same_wire "$work/menu.trace" "$work/cli.trace" "KESTRINE --mode --frequency"

# --- Each outcome: its status and last line ----------------------------------------------------
device() { readlink -f "$work/line"; }
# tool | options | simulator | status | last line ($work and $pid stand for themselves)
while IFS='|' read -r program options sim want text; do
  [ -n "$program" ] || continue
  case="$program $options ($sim)"
  [ "$sim" = - ] || serve $sim
  pid=
  if [[ $text == *'$pid'* ]]; then # a live process's lock file: the port is in use
    sleep 30 &
    pid=$!
    printf '%10d\n' "$pid" >"$HALVERN_LOCK_DIRS/LCK..$(device | sed 's|^/dev/||; s|/|_|g')"
  fi
  eval "act $program $options"
  expect_outcome "$case" "$want" "$(eval "echo \"$text\"")"
  if [ -n "$pid" ]; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    rm -f "$HALVERN_LOCK_DIRS"/LCK..*
  fi
done <<'EOF_CASES'
TRACEL20|--download --port $work/line|tracelle --delay-ms=60000|3|TRACEL20: no answer on COM1 ($work/line)
TRACEL20|--download --port $work/line|tracelle|3|TRACEL20: COM1 ($work/line): in use by another program (PID $pid)
TRACEL20|--download --port $work/nothing|-|3|TRACEL20: COM1 ($work/nothing): No such file or directory
TRACEL20|--download --port $work/line --output $work/no/FREQ.DAT|tracelle|4|TRACEL20: $work/no/FREQ.DAT: No such file or directory
TRACEL20|--download --log|-|2|TRACEL20: --download and --log cannot be given together
TRACEL20|--port COM5 --download|-|2|TRACEL20: --port \"COM5\" is not allowed; allowed: COM1, COM2, COM3, COM4, a device (/dev/ttyUSB0), rfc2217://HOST:PORT or socket://HOST:PORT
TRACEL20|--rate 9600 --download|-|2|TRACEL20: unknown option \"--rate\" (TRACEL20 --help lists the options)
RIVDL_20|--download --port $work/line|rivelon --delay-ms=60000|3|RIVDL_20: no answer on COM1 ($work/line)
RIVDL_20|--download --port $work/line|rivelon|3|RIVDL_20: COM1 ($work/line): in use by another program (PID $pid)
RIVDL_20|--download --port $work/nothing|-|3|RIVDL_20: COM1 ($work/nothing): No such file or directory
RIVDL_20|--download --port $work/line --output $work/no/MEMORY.TXT|rivelon|4|RIVDL_20: $work/no/MEMORY.TXT: No such file or directory
RIVDL_20|--output|-|2|RIVDL_20: --output needs a value: a file name of at most 75 characters, without control characters or \" * + , : ; < = > ? [ ] |, or - for stdout
MARDOCK|--download --port $work/line|mardock --address=B1|3|MARDOCK: no answer on COM1 ($work/line)
MARDOCK|--download --port $work/line|mardock|3|MARDOCK: COM1 ($work/line): in use by another program (PID $pid)
MARDOCK|--download --port $work/nothing|-|3|MARDOCK: COM1 ($work/nothing): No such file or directory
MARDOCK|--download --port $work/line --output $work/no/FREQ.DAT|mardock|4|MARDOCK: $work/no/FREQ.DAT: No such file or directory
MARDOCK|--download --rate 19200|-|2|MARDOCK: --rate \"19200\" is not allowed; allowed: 9600, 4800, 2400, 1200 or 300
MARDOCK|--download --address C0|-|2|MARDOCK: --address \"C0\" is not allowed; allowed: B0 to BF
MARDOCK|--rate 2400|-|2|MARDOCK: --rate needs an action: --download
KESTRINE|--mode NFM --port $work/line|kestrine --rate=2400|3|KESTRINE: no answer on COM1 ($work/line)
KESTRINE|--mode NFM --port $work/line|kestrine|3|KESTRINE: COM1 ($work/line): in use by another program (PID $pid)
KESTRINE|--frequency 145.5 --port $work/nothing|-|3|KESTRINE: COM1 ($work/nothing): No such file or directory
KESTRINE|--frequency 600|-|2|KESTRINE: --frequency \"600\" is not allowed; allowed: 25 to 519.9999 and 760 to 1299.9999 MHz on 5 or 12.5 kHz steps, as the frequency dialog takes them (9 characters at most: 445.0125)
KESTRINE|--frequency 145.500000|-|2|KESTRINE: --frequency \"145.500000\" is not allowed; allowed: 25 to 519.9999 and 760 to 1299.9999 MHz on 5 or 12.5 kHz steps, as the frequency dialog takes them (9 characters at most: 445.0125)
KESTRINE|--mode FM|-|2|KESTRINE: --mode \"FM\" is not allowed; allowed: AM, NFM and WFM
KESTRINE|--output X.DAT --mode AM|-|2|KESTRINE: unknown option \"--output\" (KESTRINE --help lists the options)
KESTRINE|--mode AM extra|-|2|KESTRINE: unexpected argument \"extra\" (KESTRINE --help lists the options)
EOF_CASES
case=

# --- Stderr a terminal: the progress redrawn in place on one line, then the end in its stead --
rm -f "$work/run/FREQ.DAT"
serve tracelle --memories=120
new_pane "cd '$work/run' && '$bin/TRACEL20' --download --port '$work/line' </dev/null >/dev/null; echo rc=\$?; sleep 60"
expect_text "TRACEL20: memory 0" 10
pane | grep -qE '^TRACEL20: memory [0-9]{4}, [0-9.]+/s *$' || fail "no progress line: $(pane)"
expect_text "rc=0" 20
[ "$(pane | grep -c .)" = 2 ] || fail "more than the end line and the status: $(pane)"
[ "$(pane | head -n 1 | sed 's/ *$//')" = "TRACEL20: 120 memories into FREQ.DAT" ] ||
  fail "the end line did not take the progress line's place: $(pane)"
t kill-server

# --- Stdin closed, records on stdout into halvern-export -----------------------------------------
serve tracelle --memories=25
(cd "$work/run" && env -u TERM setsid -w "$bin/TRACEL20" --download --port "$work/line" --output - \
  <&- 2>"$work/err" | "$bin/halvern-export" csv - >"$work/csv")
[ "${PIPESTATUS[0]}" = 0 ] || fail "the download into a pipe failed: $(cat "$work/err")"
[ "$(last_line)" = "TRACEL20: 25 memories into stdout" ] || fail "the pipe's last line: $(last_line)"
[ "$(wc -l <"$work/csv")" = 26 ] || fail "halvern-export did not get 25 records: $(cat "$work/csv")"
grep -qE '^-,1,memory,,,[0-9]+\.[0-9]{6},[0-9]+,' "$work/csv" ||
  fail "halvern-export's rows: $(head -3 "$work/csv")"

# signalled SIGNAL FILE LINES IGNORED TRACEL20-ARGS...: TRACEL20 in the background (no TERM, its
# own session, IGNORED the signals it starts ignoring) sent SIGNAL once FILE has LINES lines;
# its status in $status, stdout and stderr in $work/out and $work/err
signalled() {
  local signal=$1 file=$2 count=$3 ignored=$4
  shift 4
  rm -f "$work/run/FREQ.DAT"
  (cd "$work/run" && { [ -z "$ignored" ] || trap '' "$ignored"; } &&
    exec env -u TERM setsid "$bin/TRACEL20" "$@" \
    --port "$work/line" </dev/null >"$work/out" 2>"$work/err") &
  local pid=$!
  wait_lines "$file" "$count" 20
  kill "-$signal" "$pid"
  wait "$pid"
  status=$?
}

# --- Logging stopped by SIGTERM: status 0, the file whole, each record on stdout ----------------
serve tracelle --log-sequence=145500000,118100000,433925000,162550000 --log-cycle=40
signalled TERM "$work/out" 5 "" --log
logged=$(lines "$work/run/FREQ.DAT")
expect_outcome "--log ended by SIGTERM" 0 "TRACEL20: $logged frequencies into FREQ.DAT"
whole_lines "$work/run/FREQ.DAT" '^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}$'
cmp "$work/out" "$work/run/FREQ.DAT" || fail "stdout is not the logged records"

# --- A download interrupted: 128 + the signal, whole records ------------------------------------
serve tracelle --memories=3000
signalled INT "$work/run/FREQ.DAT" 20 "" --download
[ "$status" = 130 ] || fail "the interrupted download's status is $status: $(cat "$work/err")"
last_line | grep -qE '^TRACEL20: interrupted by SIGINT at memory [0-9]{4}: [0-9]+ memories into FREQ.DAT$' ||
  fail "the interrupted download's last line: $(last_line)"
[ "$(last_line | sed -E 's/.*: ([0-9]+) memories.*/\1/')" = "$(lines "$work/run/FREQ.DAT")" ] ||
  fail "the last line does not count the file's records: $(last_line)"
whole_lines "$work/run/FREQ.DAT" '^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'

# --- Under nohup: a hangup it was started to ignore stays ignored -------------------------------
serve tracelle --memories=60
signalled HUP "$work/run/FREQ.DAT" 5 HUP --download
expect_outcome "a download under nohup, sent SIGHUP" 0 "TRACEL20: 60 memories into FREQ.DAT"

echo "command_line_actions: all cases passed"
