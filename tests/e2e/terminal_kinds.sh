#!/usr/bin/env bash
# Terminals other than a colour xterm. One that cannot place the cursor (TERM=dumb) is refused
# as an unknown one is, before the screen is touched. One without colours (TERM=vt100) keeps
# the screens readable: read back with its attributes, the dialog box stands out from the menu
# area in reverse video, its title label and the header bar too, the texts are bold and the
# prompt line is underlined as well.
# Usage: terminal_kinds.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs tmux perl
built TRACEL20 MARDOCK

# Refused: a message naming the terminal, status 1, the shell's screen as it was.
for term in dumb no-such-terminal; do
  start_shell
  t send-keys "cd $work; clear; stty -g >before; echo BEFORE; TERM=$term $bin/MARDOCK 2>err; echo \"rc=\$?\"; stty -g >after" Enter
  expect_restored 1
  grep -qxF "MARDOCK: cannot use this terminal (TERM=$term): a full-screen terminal that can place the cursor is needed" \
    "$work/err" || fail "TERM=$term: not refused as it should be: $(cat "$work/err")"
  pane | grep -q "Press any key\|MAIN MENU" && fail "TERM=$term: a screen was drawn"
  t kill-server
done

# The pane as 25 lines of 80 digits, one per cell: 1 bold, 2 underlined, 4 reverse, added up.
read_attributes() {
  pane -e -N | perl -e '
    my ($b, $u, $r) = (0, 0, 0);
    for my $row (1 .. 25) {
      my $line = <STDIN> // ""; chomp $line;
      my $cells = "";
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
            if ($p == 0) { ($b, $u, $r) = (0, 0, 0) }
            elsif ($p == 1) { $b = 1 } elsif ($p == 22) { $b = 0 }
            elsif ($p == 4) { $u = 1 } elsif ($p == 24) { $u = 0 }
            elsif ($p == 7) { $r = 1 } elsif ($p == 27) { $r = 0 }
          }
        } else {
          substr($line, 0, 1, ""); $cells .= $b + 2 * $u + 4 * $r;
        }
      }
      $cells .= "0" x (80 - length $cells);  # tmux leaves out trailing plain blanks
      print "$cells\n";
    }' >"$work/attributes"
}
# expect_attributes ROW COLUMN COUNT DIGITS WHAT: each of those cells with one of the DIGITS.
# Blanks take whatever bold their region has; reverse is what tells the regions apart.
plain="[01]"
reversed="[45]"
expect_attributes() {
  local got
  got=$(sed -n "${1}p" "$work/attributes" | cut -c"$2-$(($2 + $3 - 1))")
  [[ "$got" =~ ^${4}{$3}$ ]] ||
    fail "$5: row $1, columns $2-$(($2 + $3 - 1)) have attributes $got, wanted $4 (1 bold, 2 underline, 4 reverse)"
}

new_pane "cd '$work' && env TERM=vt100 HALVERN_COM1='$work/no-line' '$bin/TRACEL20'; sleep 30"
expect_text "Press any key to continue..."
read_attributes
expect_attributes 13 1 20 "$plain" "title screen, its blue background"
expect_attributes 13 21 40 "$reversed" "title box"
expect_attributes 13 61 20 "$plain" "title screen right of the box"
expect_attributes 8 21 12 "$reversed" "title box, left of its label"
expect_attributes 8 33 15 1 "the maker's label, bold and not reversed"
expect_attributes 10 35 12 5 "the product line, bold on the box"
expect_attributes 19 22 28 7 "the prompt line, bold and underlined on the box"
t send-keys x
expect_text "MAIN MENU:"
read_attributes
expect_attributes 1 1 80 "$reversed" "header bar"
expect_attributes 12 1 80 "$plain" "menu area"
expect_attributes 24 1 15 "$reversed" "status panel"
expect_attributes 24 16 1 "$plain" "status bar between its panels"
t send-keys 5
expect_text "EXIT TO DOS"
read_attributes
expect_attributes 10 1 20 "$plain" "menu area left of the dialog"
expect_attributes 10 21 40 "$reversed" "the exit dialog, reversed on the menu area"
expect_attributes 8 34 13 1 "the dialog title label"
t send-keys y
echo "terminal_kinds: all cases passed"
