#!/usr/bin/env bash
# TRACEL20 --log left alone, as a service runs it: the recorder's adapter pulled for 8 s and
# plugged back, and a network port whose ser2net goes away for 8 s and comes back: each time
# one line tells the loss and one the return (never one per try), and the logging goes on by
# itself; a port with nothing on it at the start is the same wait, told once, until SIGTERM
# ends it with status 0 (--log has no unreachable end). SIGHUP after the file was moved: the records go on in a new file of the same name,
# the old one whole. SIGTERM ends it with status 0, the file whole.
# Usage: unattended_log.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs ser2net ss
built TRACEL20 halvern-sim
record='^[0-9]{4}\.[0-9]{6} MHz     [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}$'
log_pid=
trap '[ -n "$log_pid" ] && kill "$log_pid" 2>/dev/null; e2e_cleanup' EXIT

on_failure() {
  echo "--- stderr:"
  cat "$work/err" 2>/dev/null
}

start_log() { # port
  : >"$work/err"
  (cd "$work" && exec "$bin/TRACEL20" --log --port "$1" --output "$work/FREQ.DAT" \
    >"$work/out" 2>"$work/err" </dev/null) &
  log_pid=$!
}
# Waits (SECONDS) for the file to hold more than COUNT lines.
more_lines() { # count seconds
  wait_lines "$work/FREQ.DAT" $(($1 + 1)) "$2" ||
    fail "no new record within $2 s (the file has $(lines "$work/FREQ.DAT") lines)"
}
# One loss line and one return line since the start, nothing else but the start line.
one_loss_one_return() {
  local loss back other
  loss=$(grep -c 'asked again every 5 s$' "$work/err")
  back=$(grep -c 'the recorder answers again on ' "$work/err")
  other=$(grep -vcE 'asked again every 5 s$|answers again on |: logging from ' "$work/err")
  [ "$loss" = 1 ] && [ "$back" = 1 ] && [ "$other" = 0 ] ||
    fail "$loss loss lines, $back return lines, $other others"
}
stop_log() {
  kill -TERM "$log_pid"
  wait "$log_pid"
  local status=$?
  log_pid=
  [ "$status" = 0 ] || fail "SIGTERM ended it with status $status"
  whole_lines "$work/FREQ.DAT" "$record"
  tail -n 1 "$work/err" | grep -qE "^TRACEL20: [0-9]+ frequencies into $work/FREQ.DAT\$" ||
    fail "the last line: $(tail -n 1 "$work/err")"
}

case="the adapter pulled for 8 s"
serve tracelle --replug-after=8000
start_log "$work/line"
more_lines 2 10
kill -USR1 "$sim_pid"
sleep 1
before=$(lines "$work/FREQ.DAT")
grep -q 'asked again every 5 s$' "$work/err" || sleep 2
# The return: the adapter is back after 8 s; the logging within 10 s after that.
more_lines "$before" 20
one_loss_one_return
[ "$(cat "$work/out")" = "$(cat "$work/FREQ.DAT")" ] || fail "stdout is not the file's records"

case="SIGHUP after the file was moved"
mv "$work/FREQ.DAT" "$work/FREQ.1"
kill -HUP "$log_pid"
more_lines 0 10
kill -0 "$log_pid" || fail "SIGHUP ended the logging"
whole_lines "$work/FREQ.1" "$record"
stop_log
[ "$(cat "$work/out")" = "$(cat "$work/FREQ.1" "$work/FREQ.DAT")" ] ||
  fail "the two files are not every record printed"

case="the network port's server away for 8 s"
rm -f "$work/FREQ.DAT"
serve tracelle
serve_network tcp
start_log "socket://127.0.0.1:$server_port"
more_lines 2 10
stop_network
sleep 8
before=$(lines "$work/FREQ.DAT")
serve_network tcp "$server_port"
more_lines "$before" 10
one_loss_one_return
stop_log

case="nothing on the port at the start"
rm -f "$work/FREQ.DAT"
serve tracelle --delay-ms=60000
start_log "$work/line"
sleep 12
kill -0 "$log_pid" || fail "it ended: $(cat "$work/err")"
[ "$(grep -c "no answer on COM1 ($work/line); asked again every 5 s\$" "$work/err")" = 1 ] ||
  fail "not one line telling the wait"
kill -TERM "$log_pid"
wait "$log_pid"
status=$?
log_pid=
[ "$status" = 0 ] || fail "SIGTERM ended the wait with status $status"
