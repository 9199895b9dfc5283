#!/usr/bin/env bash
# The four programs' shell in a real terminal (tmux, 80x25), read back with its colours: each
# program's title screen, its main menu and status bar, a port change seen in the status bar,
# and the exit, after which the terminal is back as it was with the program's status 0.
# COM1 points at a path that does not exist: a port with no instrument behind it.
# Usage: shell_tools.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux perl

# The pane as three files of 25 lines of 80 cells: characters, text colours and backgrounds,
# each colour one hex digit of the PC's palette.
read_pane() {
  pane -e -N | perl -e '
    my @cga = (0, 4, 2, 6, 1, 5, 3, 7);  # ANSI colour order onto the PC palette
    my ($fg, $bg) = (7, 0);
    open(my $c, ">", "$ARGV[0].chars"); open(my $f, ">", "$ARGV[0].fg"); open(my $b, ">", "$ARGV[0].bg");
    for my $row (1 .. 25) {
      my $line = <STDIN> // ""; chomp $line;
      my ($chars, $fgs, $bgs) = ("", "", "");
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
            if ($p == 0) { ($fg, $bg) = (7, 0) }
            elsif ($p >= 30 && $p <= 37) { $fg = $cga[$p - 30] }
            elsif ($p >= 90 && $p <= 97) { $fg = 8 + $cga[$p - 90] }
            elsif ($p >= 40 && $p <= 47) { $bg = $cga[$p - 40] }
            elsif ($p >= 100 && $p <= 107) { $bg = 8 + $cga[$p - 100] }
            elsif ($p == 39) { $fg = 7 } elsif ($p == 49) { $bg = 0 }
          }
        } else {
          $chars .= substr($line, 0, 1, ""); $fgs .= sprintf("%X", $fg); $bgs .= sprintf("%X", $bg);
        }
      }
      while (length($chars) < 80) { $chars .= " "; $fgs .= sprintf("%X", $fg); $bgs .= sprintf("%X", $bg) }
      print $c "$chars\n"; print $f "$fgs\n"; print $b "$bgs\n";
    }' "$work/pane"
}
cells() { sed -n "${2}p" "$work/pane.$1" | cut -c"$3-$(($3 + $4 - 1))"; }
repeat() { printf "%${2}s" "" | tr ' ' "$1"; }
# expect_cells ROW COLUMN TEXT FG BG: the text there, in those colours.
expect_cells() {
  local row=$1 column=$2 text=$3 n=${#3}
  [ "$(cells chars "$row" "$column" "$n")" = "$text" ] ||
    fail "row $row, column $column: '$(cells chars "$row" "$column" "$n")' instead of '$text'"
  [ "$(cells fg "$row" "$column" "$n")" = "$(repeat "$4" "$n")" ] ||
    fail "row $row, column $column: text colours $(cells fg "$row" "$column" "$n"), wanted $4"
  [ "$(cells bg "$row" "$column" "$n")" = "$(repeat "$5" "$n")" ] ||
    fail "row $row, column $column: backgrounds $(cells bg "$row" "$column" "$n"), wanted $5"
}
# expect_background LEFT TOP RIGHT BOTTOM COLOUR
expect_background() {
  local row
  for row in $(seq "$2" "$4"); do
    [ "$(cells bg "$row" "$1" $(($3 - $1 + 1)))" = "$(repeat "$5" $(($3 - $1 + 1)))" ] ||
      fail "row $row, columns $1-$3: backgrounds $(cells bg "$row" "$1" $(($3 - $1 + 1))), wanted $5"
  done
}

# tool: header text and column, menu row, panels (left-right), port value column, exit key
cases=(
  "TRACEL20|Tracelle(tm) Frequency Data Download & Logging Software, Ver 2.0|9|8|1-15 17-35 37-52 54-80|6|5"
  "RIVDL_20|Rivelon(tm) Memory Download Software, Ver 2.0|18|7|1-15 17-35 37-80|2|4"
  "MARDOCK|Mardock(tm) Frequency Data Download Software, Ver 1.0|14|7|1-15 17-35 37-52 54-80|6|6"
  "KESTRINE|Kestrine(tm) CI-V Interface Test Software, Ver 1.0|16|7|1-15 17-35 37-52 54-61 63-80|6|6"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r tool header header_column menu_row panels port_column exit_key <<<"$entry"
  built "$tool"
  case=$tool
  rm -f "$work/status"
  new_pane "cd '$work' && env HALVERN_COM1=/nonexistent/halvern-e2e/COM1 TERM=tmux-256color '$bin/$tool' 2>'$work/stderr'; echo \$? >'$work/status'; sleep 60"

  # Title screen: blue, the red box with its black shadow, the maker's line black on yellow.
  expect_text "Press any key to continue..."
  read_pane
  expect_background 1 1 80 6 1
  expect_background 21 7 60 7 4
  expect_background 21 8 32 8 4
  expect_background 48 8 60 8 4
  expect_background 21 9 60 19 4
  expect_background 61 8 62 19 0
  expect_background 23 20 62 20 0
  expect_cells 8 33 " HALVERN, Inc. " E 0
  expect_cells 19 22 "Press any key to continue..." F 4

  # Main menu: red header bar, blue menu area, red panels with black gaps, COM1.
  t send-keys Space
  expect_text "MAIN MENU:"
  read_pane
  expect_background 1 1 80 1 4
  expect_cells 1 "$header_column" "$header" E 4
  expect_background 1 2 80 23 1
  expect_cells $((menu_row + 1)) 25 "MAIN MENU:" E 1
  expect_cells $((menu_row + 3)) 30 "<1>  Select Serial Port" E 1
  previous=0
  for panel in $panels; do
    left=${panel%-*} right=${panel#*-}
    expect_background "$left" 24 "$right" 25 4
    [ "$previous" -gt 0 ] && expect_background $((previous + 1)) 24 $((left - 1)) 25 0
    previous=$right
  done
  expect_cells 25 "$port_column" "COM1" E 4

  # The port dialog, "2": COM2 in the status bar.
  t send-keys 1
  expect_text "SELECT SERIAL PORT"
  read_pane
  expect_cells 8 31 " SELECT SERIAL PORT " E 0
  expect_cells 12 36 "<2>  COM2" E 4
  t send-keys 2
  expect_text "MAIN MENU:"  # hidden under the dialog box until the menu is drawn again
  read_pane
  expect_cells 25 "$port_column" "COM2" E 4

  # Exit: the terminal is back, empty, with its cursor, and the status is 0.
  t send-keys "$exit_key"
  expect_text "EXIT TO DOS"
  read_pane
  expect_cells 8 34 " EXIT TO DOS " E 0
  t send-keys y
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.05; done
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "exit status '$(cat "$work/status" 2>/dev/null)'"
  [ -z "$(pane | tr -d ' \n')" ] || fail "the screen is not empty after the exit"
  [ "$(t display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden after the exit"
  t kill-server 2>/dev/null
  echo "$tool: title, main menu, port change and exit as expected"
done
echo "shell_tools: all cases passed"
