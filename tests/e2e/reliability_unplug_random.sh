#!/usr/bin/env bash
# The cable pulled at a moment drawn at random, many times for each tool, against halvern-sim
# in tmux: the moment is the Nth byte from the tool (--unplug-after=N), N drawn from the bytes a
# whole run of the action sends (counted once from the simulator's wire log). Every time the
# action ends in COMMUNICATION ERROR, the file holds whole records that are the start of the
# instrument's (the logging's: the recorder's frequencies in order), and, once plugged in
# again, the next run of the action in the same program is complete. The seed is printed; HALVERN_UNPLUG_SEED repeats a run, HALVERN_UNPLUG_RUNS sets
# the pulls per tool (default 3).
# Usage: reliability_unplug_random.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux
built TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim

seed=${HALVERN_UNPLUG_SEED:-$(( $(date +%s%N) % 1000000007 ))}
runs=${HALVERN_UNPLUG_RUNS:-3}
echo "reliability_unplug_random: seed $seed, $runs pulls per tool (HALVERN_UNPLUG_SEED=$seed repeats them)"
RANDOM=$((seed % 32768))
seed_rest=$((seed / 32768))
for _ in $(seq $((seed_rest % 97))); do : $RANDOM; done
on_failure() { echo "--- seed $seed (HALVERN_UNPLUG_SEED=$seed repeats the run), pull at byte ${moment:-?} of ${total:-?}"; }

# Sets moment to 1 .. $1. Not in a command substitution: bash gives a subshell a seed of its
# own, and the seed would repeat nothing.
draw() { moment=$(( (RANDOM * 32768 + RANDOM) % $1 + 1 )); }
# Bytes the tool sent in the simulator's wire log.
tool_bytes() { awk '$2 == "in" { n += NF - 2 } END { print n + 0 }' "$1"; }
replug() {
  kill -USR2 "$sim_pid"
  for _ in $(seq 100); do [ -e "$work/line" ] && return 0; sleep 0.05; done
  fail "halvern-sim made no new line"
}
expect_pulled() { # seconds for COMMUNICATION ERROR
  for _ in $(seq 400); do [ -e "$work/line" ] || break; sleep 0.05; done
  [ -e "$work/line" ] && fail "the line was never unplugged"
  expect_text "COMMUNICATION ERROR" "$1"
  t send-keys Space
  expect_text "MAIN MENU:"
}
# The file holds whole records, the first ones of the whole run's (or no file at all).
expect_prefix() { # file whole-run-file pattern
  local n
  n=$(lines "$1")
  if [ "$n" -gt 0 ]; then
    whole_lines "$1" "$3"
    head -"$n" "$2" | cmp -s - "$1" ||
      fail "$(basename "$1") is not the start of the instrument's records: $(diff <(head -"$n" "$2") "$1" | head -3)"
  fi
  echo "  pulled at byte $moment of $total: $n records before"
}

# One tool and its action: a whole run to learn the bytes and records, then the pulls.
#   keys: the menu keys that start the action; file: the output file (empty: none);
#   done_text: what the screen shows at the action's end; seconds: for COMMUNICATION ERROR;
#   pattern: a whole record; sim: the instrument and its options
pulls() { # tool exit-key keys file done_text seconds pattern sim...
  local tool_name=$1 exit_key=$2 keys=$3 file=$4 done_text=$5 seconds=$6 pattern=$7
  shift 7
  case="$tool_name"
  rm -f "$work/wire"  # the wire log is appended to
  serve "$@" --log="$work/wire"
  start_tool "$tool_name"
  t send-keys $keys
  expect_text "$done_text" 60
  t send-keys Space
  expect_text "MAIN MENU:"
  total=$(tool_bytes "$work/wire")
  [ "$total" -gt 0 ] || fail "the whole run sent nothing"
  [ -n "$file" ] && mv "$work/$file" "$work/whole"
  local i
  for i in $(seq "$runs"); do
    draw "$total"
    case="$tool_name, pull $i at byte $moment of $total"
    serve "$@" --unplug-after="$moment"
    t send-keys $keys
    expect_pulled "$seconds"
    [ -n "$file" ] && expect_prefix "$work/$file" "$work/whole" "$pattern"
    [ -z "$file" ] && echo "  pulled at byte $moment of $total"
    replug
    local before=0
    [ -n "$file" ] && before=$(lines "$work/$file")
    t send-keys $keys
    expect_text "$done_text" 60
    t send-keys Space
    expect_text "MAIN MENU:"
    if [ -n "$file" ]; then
      tail -n +"$((before + 1))" "$work/$file" | cmp -s - "$work/whole" ||
        fail "the run after the replug is not complete: $(tail -n +"$((before + 1))" "$work/$file" | diff - "$work/whole" | head -3)"
      rm -f "$work/$file"
    fi
  done
  leave_tool "$exit_key"
  rm -f "$work/whole"
}

frequency_record='^"[0-9]{4}\.[0-9]{6}",[0-9]{5}$'
log_record='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'

# Lines of frequencies that are the recorder's, in its order, none twice (the line number and
# the first that is not). A request a loaded machine lets time out is asked again and finds
# the recorder at its next frequency, as a real one would be: a frequency may be missing.
in_order() { # frequencies whole
  awk 'NR == FNR { at[$1] = FNR; next }
       !($1 in at) || at[$1] <= last { print FNR ": " $1; bad = 1; exit }
       { last = at[$1] }
       END { exit bad }' "$2" "$1"
}

# TRACEL20's logging: the recorder reports 120 frequencies in turn, then the last for ever; the
# moment is drawn from the bytes up to the request that brings the last.
logging_pulls() {
  case="TRACEL20 logging"
  local sequence i bad
  sequence=$(awk 'BEGIN { for (i = 0; i < 120; i++) printf "%s%d", i ? "," : "", 146000000 + i * 12500 }')
  awk 'BEGIN { for (i = 0; i < 120; i++) printf "%04d.%06d\n", 146 + int(i * 12500 / 1e6), (i * 12500) % 1e6 }' \
    >"$work/whole"
  serve tracelle --log-sequence="$sequence"
  start_tool TRACEL20
  # The pull falls before the last frequency is logged: the identification and 120 requests.
  total=$((7 + 120 * 6))
  for i in $(seq "$runs"); do
    draw "$total"
    case="TRACEL20 logging, pull $i at byte $moment of $total"
    serve tracelle --log-sequence="$sequence" --unplug-after="$moment"
    t send-keys 4
    expect_pulled 10
    local n
    n=$(lines "$work/FREQ.DAT")
    if [ "$n" -gt 0 ]; then
      whole_lines "$work/FREQ.DAT" "$log_record"
      cut -c1-11 "$work/FREQ.DAT" >"$work/logged"
      bad=$(in_order "$work/logged" "$work/whole") ||
        fail "the log is not the recorder's frequencies in order: line $bad"
    fi
    echo "  pulled at byte $moment of $total: $n lines before"
    replug
    # The recorder went on where it was: a new run logs from its frequency now to the last.
    t send-keys 4
    for _ in $(seq 600); do
      tail -1 "$work/FREQ.DAT" 2>/dev/null | grep -q "^$(tail -1 "$work/whole") " && break
      sleep 0.05
    done
    t send-keys Escape
    expect_text "MAIN MENU:"
    whole_lines "$work/FREQ.DAT" "$log_record"
    local after=$(( $(lines "$work/FREQ.DAT") - n ))
    [ "$after" -gt 0 ] || fail "nothing was logged after the replug"
    tail -n "$after" "$work/FREQ.DAT" | cut -c1-11 >"$work/logged"
    bad=$(in_order "$work/logged" "$work/whole") ||
      fail "the logging after the replug is not the recorder's frequencies in order: line $bad"
    [ "$(tail -1 "$work/logged")" = "$(tail -1 "$work/whole")" ] ||
      fail "the logging after the replug does not reach the recorder's last frequency"
    rm -f "$work/FREQ.DAT"
  done
  leave_tool 5
  rm -f "$work/whole" "$work/logged"
}

# KESTRINE: the mode sent, AM and WFM in turn; a pulled configuration puts the old mode back.
kestrine_pulls() {
  case="KESTRINE"
  rm -f "$work/wire"
  serve kestrine --status-file="$work/receiver" --quiet --log="$work/wire"
  start_tool KESTRINE
  t send-keys 4 1
  # The whole configuration, its frequency too: the receiver took the mode, and the prompt of
  # the configuration is gone.
  for _ in $(seq 100); do
    grep -q "receiver: AM" "$work/receiver" 2>/dev/null && ! pane | grep -qF "Configuring Receiver" && break
    sleep 0.05
  done
  expect_text "MAIN MENU:"
  total=$(tool_bytes "$work/wire")
  echo "  the configuration sends $total bytes"
  [ "$total" -gt 0 ] || fail "the configuration sent nothing"
  local i mode=" AM" key text
  for i in $(seq "$runs"); do
    if [ "$mode" = " AM" ]; then key=3 text=WFM; else key=1 text=" AM"; fi
    draw "$total"
    case="KESTRINE, pull $i at byte $moment of $total"
    serve kestrine --status-file="$work/receiver" --quiet --mode="${mode# }" --unplug-after="$moment"
    t send-keys 4 "$key"
    expect_pulled 10
    status_row | grep -qF "$mode" || fail "the old mode is not back: $(status_row)"
    echo "  pulled at byte $moment of $total"
    replug
    t send-keys 4 "$key"
    for _ in $(seq 100); do grep -q "receiver: ${text# } " "$work/receiver" 2>/dev/null && break; sleep 0.05; done
    grep -q "receiver: ${text# } " "$work/receiver" ||
      fail "the receiver did not take ${text# } after the replug: $(cat "$work/receiver")"
    expect_text "MAIN MENU:"
    status_row | grep -qF "$text" || fail "the status bar does not show $text"
    mode=$text
  done
  leave_tool 6
}

pulls TRACEL20 5 "3 y" FREQ.DAT "Download complete!" 10 "$frequency_record" tracelle --memories=40
logging_pulls
pulls MARDOCK 6 "5 y" FREQ.DAT "Download complete!" 20 "$frequency_record" mardock --memories=40
pulls RIVDL_20 4 "3 y" MEMORY.TXT "Download complete!" 30 '^[0-9]{2,5},' \
  rivelon --banks=12,0,3,0,0,0,0,0,0,0 --log-entries=10
kestrine_pulls
echo "reliability_unplug_random: all cases passed"
