#!/usr/bin/env bash
# The console demo in a real terminal (tmux at 80x25): text and colours read back from the pane,
# keys decoded into DOS codes, the line input, the size message of a small terminal, the orderly
# end on SIGTERM, and the terminal as it was once the program has ended.
# Usage: console_draw.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
demo=$bin/console-demo
needs tmux
built console-demo
wait_seconds=10
on_failure() {
  echo "--- pane with its colours:"
  pane -e | cat -v
}

# The colours of one cell (column, row, 1-based) as "foreground background bold", in the SGR
# numbers the pane uses. tmux writes an attribute only where it changes, so every escape from
# the pane's start counts.
cell() {
  pane -e -N | perl -CSD -e '
    my ($col, $row) = @ARGV;
    my %s = (fg => "default", bg => "default", bold => 0);
    sub apply {
      my @p = split /;/, ($_[0] eq "" ? "0" : $_[0]);
      while (@p) {
        my $p = shift @p;
        if ($p == 0) { %s = (fg => "default", bg => "default", bold => 0) }
        elsif ($p == 1) { $s{bold} = 1 }
        elsif ($p == 22) { $s{bold} = 0 }
        elsif (($p >= 30 && $p <= 37) || ($p >= 90 && $p <= 97)) { $s{fg} = $p }
        elsif ($p == 39) { $s{fg} = "default" }
        elsif (($p >= 40 && $p <= 47) || ($p >= 100 && $p <= 107)) { $s{bg} = $p }
        elsif ($p == 49) { $s{bg} = "default" }
        elsif ($p == 38 || $p == 48) {
          my $k = shift @p;
          my $v = $k == 5 ? "5;" . shift(@p) : join(";", $k, splice(@p, 0, 3));
          $s{$p == 38 ? "fg" : "bg"} = "$p;$v";
        }
      }
    }
    my $r = 0;
    while (my $line = <STDIN>) {
      $r++;
      chomp $line;
      my $c = 0;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) { apply($1); next }
        $line =~ s/^(.)//s;
        if (++$c == $col && $r == $row) { print "$s{fg} $s{bg} $s{bold}\n"; exit }
      }
    }
    print "none\n";' "$1" "$2"
}
expect_cell() { # column row "fg bg bold" what
  local got
  got=$(cell "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: cell $1,$2 has colours '$got', expected '$3'"
}
row_text() { pane | sed -n "${1}p"; }

# The demo in a shell between two records of the terminal's modes.
start_pane() { # columns rows TERM
  start_shell "$1" "$2"
  t send-keys "clear; stty -g >$work/before; echo BEFORE; TERM=$3 $demo; echo \"rc=\$?\"; stty -g >$work/after" Enter
}

# --- 16 colours or more: bright colours are the terminal's own.
start_pane 80 25 tmux-256color
expect_text "HALVERN console demo"
[ "$(row_text 1)" = "        HALVERN console demo" ] || fail "header text not at column 9"
[ "$(row_text 9)" = "                             White on blue 42" ] || fail "text not at 30,9"
expect_cell 9 1 "93 41 0" "yellow on red"
expect_cell 1 1 "93 41 0" "the cleared header bar"
expect_cell 30 9 "97 44 0" "white on blue"
expect_cell 80 23 "97 44 0" "the cleared blue area's last cell"
expect_cell 1 24 "37 40 0" "light grey on black"

# Keys as DOS codes: cursor and function keys, a lone Esc, Alt keys (a letter, a character
# that is no letter, a cursor and a function key), Ctrl-J as a line feed.
for k in "Up:0  72" "Left:0  75" "F1:0  59" "F12:0 134" "Home:0  71" "NPage:0  81" \
         "BSpace:8  -1" "Enter:13  -1" "Tab:9  -1" "Escape:27  -1" "M-n:0  49" "a:97  -1" \
         "M--:0 130" "M-[:0  26" "M-Up:0 152" "M-F1:0 104" "C-j:10  -1"; do
  t send-keys "${k%%:*}"
  expect_text "Key: $(printf '%3s %3s' ${k#*:})"
  t send-keys x   # a key between two cases, so that each case shows anew
  expect_text "Key: 120  -1"
done

# The line input: echo, Backspace and Left erase, at most nine characters of ten.
t send-keys l abc BSpace d Left x Enter
expect_text "Line: [abx] 3"
t send-keys l 1234567890123 Enter
expect_text "Line: [123456789] 9"

t send-keys q
expect_restored 0
pane | grep -qF "console-demo: ended normally" || fail "the report at exit is not on the restored screen"
t kill-server

# --- 8 colours: a bright foreground is its base colour in bold.
start_pane 80 25 screen
expect_text "HALVERN console demo"
expect_cell 9 1 "33 41 1" "yellow as bold brown on red"
expect_cell 30 9 "37 44 1" "white as bold light grey on blue"
expect_cell 1 24 "37 40 0" "light grey on black"
t send-keys q
expect_restored 0
t kill-server

# --- Too small a terminal: a message; keys typed meanwhile are dropped (nobody saw what they
# would act on); the screen comes back when large enough.
start_pane 70 20 tmux-256color
expect_text "The terminal must be at least 80 columns by 25 rows."
pane | grep -qF "HALVERN" && fail "the screen is drawn into too small a terminal"
t send-keys Down
t resize-window -x 80 -y 25
expect_text "HALVERN console demo"
sleep 0.3
pane | grep -qF "Key:   0  80" && fail "a key typed at the size message was taken"
t send-keys Down
expect_text "Key:   0  80"
pane | grep -qF "The terminal must be" && fail "the size message stays after the resize"
t resize-window -x 80 -y 24
expect_text "The terminal must be at least 80 columns by 25 rows."
t resize-window -x 100 -y 30
expect_text "White on blue 42"
expect_cell 30 9 "97 44 0" "white on blue in a larger terminal"

# --- SIGTERM: the orderly end, status 128 + 15, the terminal restored.
pid=$(pgrep -P "$(t display -p '#{pane_pid}')" -x console-demo)
[ -n "$pid" ] || fail "the demo's process was not found"
kill -TERM "$pid"
expect_restored 143
t kill-server

# --- No terminal: one line on stderr, status 1.
"$demo" </dev/null >/dev/null 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "without a terminal the status is $status"
[ "$(wc -l <"$work/err")" = 1 ] || fail "without a terminal stderr has: $(cat "$work/err")"

echo "console_draw: all cases passed"
