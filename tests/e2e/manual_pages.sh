#!/usr/bin/env bash
# The manual pages: every page formats without a single groff warning, each program has one
# with the sections a person looks for and the texts it may meet (the title while an error
# shows, a server's refusal, Ctrl-Z, KESTRINE's echo without an answer), the wire-trace
# examples are in the trace's own layout,
# and the pages of halvern-sim and halvern-export name exactly the options their --help lists.
# Usage: manual_pages.sh BIN_DIR
set -uo pipefail

bin=$(cd "${1:?usage: manual_pages.sh BIN_DIR}" && pwd) || exit 1
man_dir=$(cd "$(dirname "$0")/../../man" && pwd) || exit 1
command -v groff >/dev/null || { echo "groff is missing"; exit 77; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

programs=(TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim halvern-export)
tools=(TRACEL20 RIVDL_20 MARDOCK KESTRINE)

for program in "${programs[@]}"; do
  [ -f "$man_dir/$program.1" ] || fail "man/$program.1 is missing"
done

for page in "$man_dir"/*.1; do
  name=$(basename "$page")
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$name: groff says: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -qx "\\.SH \"*$section\"*" "$page" || fail "$name has no $section section"
  done
done

# A trace line as the platform writes it: time, port, direction, hex, and the same bytes as
# text between bars; or the speed and format the program set.
byte_line='^ {3}[0-9]\.[0-9]{3} COM[1-4] [<>]( [0-9A-F]{2})+  \|.*\|$'
settings_line='^ {3}[0-9]\.[0-9]{3} COM[1-4] = [0-9]+ [5-8][NOEMS][12]$'
for tool in "${tools[@]}"; do
  page="$man_dir/$tool.1"
  [ -f "$page" ] || continue
  for section in KEYS SETTINGS ENVIRONMENT DIAGNOSTICS "WIRE TRACE"; do
    grep -qx "\\.SH \"*$section\"*" "$page" || fail "$tool.1 has no $section section"
  done
  for text in HALVERN_COM1 HALVERN_TRACE HALVERN_TITLE "COMMUNICATION ERROR" dialout \
    "no answer on COM1" "the server says" "Ctrl\\-Z" "not sent"; do
    grep -qF "$text" "$page" || fail "$tool.1 never mentions $text"
  done
  examples=$(sed -n '/^\.SH WIRE TRACE/,/^\.SH /p' "$page" | sed -n '/^\.EX/,/^\.EE/p' |
    grep -E '^ +[0-9]+\.' | sed 's/\\-/-/g')
  [ -n "$examples" ] || fail "$tool.1 shows no trace line"
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    if [[ "$line" =~ $settings_line ]]; then
      continue
    fi
    if ! [[ "$line" =~ $byte_line ]]; then
      fail "$tool.1: not a trace line: '$line'"
      continue
    fi
    hex=${line#*COM? ? }
    hex=${hex%%  |*}
    text=${line#*  |}
    text=${text%|}
    read -ra bytes <<<"$hex"
    [ "${#bytes[@]}" -eq "${#text}" ] ||
      fail "$tool.1: ${#bytes[@]} bytes but ${#text} characters in '$line'"
  done <<<"$examples"
done

# Every option halvern-sim and halvern-export know is on their pages, and the pages name no
# option they lack (--help is their synopsis).
options() { grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' | sort -u; }
for program in halvern-sim halvern-export; do
  if [ -x "$bin/$program" ]; then
    page="$man_dir/$program.1"
    known=$("$bin/$program" --help | options)
    documented=$(sed 's/\\-/-/g' "$page" | options | grep -vx -- --help)
    missing=$(comm -23 <(echo "$known" | grep -vx -- --help) <(echo "$documented"))
    extra=$(comm -13 <(echo "$known") <(echo "$documented"))
    [ -z "$missing" ] || fail "$program.1 lacks: $(echo $missing)"
    [ -z "$extra" ] || fail "$program.1 names options $program does not know: $(echo $extra)"
  else
    fail "$bin/$program is not built"
  fi
done

# Every option a tool's --help lists (its actions and their settings) is on its page.
for tool in "${tools[@]}"; do
  [ -x "$bin/$tool" ] || { fail "$bin/$tool is not built"; continue; }
  known=$("$bin/$tool" --help | options | grep -vx -- --help)
  documented=$(sed 's/\\-/-/g' "$man_dir/$tool.1" | options)
  missing=$(comm -23 <(echo "$known") <(echo "$documented"))
  [ -z "$missing" ] || fail "$tool.1 lacks: $(echo $missing)"
done

# KESTRINE's board echoes every byte: an echo with no answer after it has its own cause.
kestrine_trace=$(sed -n '/^\.SH WIRE TRACE/,/^\.SH /p' "$man_dir/KESTRINE.1" | tr '\n' ' ')
for text in "Every byte echoed and no OK frame" "the data rate or the CI\\-V address of the board differs"; do
  grep -qF -- "$text" <<<"$kestrine_trace" ||
    fail "KESTRINE.1's wire trace does not tell what an echo without an OK frame means"
done

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "manual pages: ${#programs[@]} pages checked"
