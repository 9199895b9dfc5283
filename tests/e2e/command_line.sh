#!/usr/bin/env bash
# What the programs answer on the command line, run as a script would run them: no terminal on
# stdin or stdout. --help and --version answer on stdout with status 0, an unknown option or an
# argument gets one line on stderr and status 2; none of them needs or touches a terminal.
# Usage: command_line.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
programs=(TRACEL20 RIVDL_20 MARDOCK KESTRINE halvern-sim)
built "${programs[@]}"
version=$(sed -n 's/^project(halvern VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# run PROGRAM ARGS...: status, stdout and stderr into $work/{status,out,err}
run() {
  "$bin/$1" "${@:2}" </dev/null >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
}
expect_answer() { # what, status, stream that must be empty
  [ "$(cat "$work/status")" = "$2" ] || fail "$1: status $(cat "$work/status"), wanted $2"
  [ -s "$work/$3" ] && fail "$1: wrote to std$3: $(cat "$work/$3")"
  return 0
}

for program in "${programs[@]}"; do
  run "$program" --help
  expect_answer "$program --help" 0 err
  head -n 1 "$work/out" | grep -q "^usage: $program " || fail "$program --help: no usage line"
  if [ "$program" != halvern-sim ]; then
    for text in HALVERN_COM1 rfc2217:// HALVERN_TRACE HALVERN_TITLE "man $program"; do
      grep -qF "$text" "$work/out" || fail "$program --help does not mention $text"
    done
  fi

  run "$program" --version
  expect_answer "$program --version" 0 err
  [ "$(head -n 1 "$work/out")" = "$program (halvern-tools) $version" ] ||
    fail "$program --version says '$(head -n 1 "$work/out")'"

  for wrong in -x --verbose; do
    run "$program" "$wrong"
    expect_answer "$program $wrong" 2 out
    [ "$(wc -l <"$work/err")" = 1 ] && grep -qF -- "unknown option" "$work/err" ||
      fail "$program $wrong: not one line naming the option: $(cat "$work/err")"
  done
done

# The tools take no argument but their options, and their --version also gives the title's own
# version.
for tool in TRACEL20 RIVDL_20 MARDOCK KESTRINE; do
  run "$tool" FREQ.DAT
  expect_answer "$tool FREQ.DAT" 2 out
  grep -qF 'unexpected argument "FREQ.DAT"' "$work/err" || fail "$tool FREQ.DAT: $(cat "$work/err")"
  run "$tool" --help --version
  expect_answer "$tool --help --version" 2 out
  run "$tool" --version
  sed -n 2p "$work/out" | grep -qE "^[A-Z][a-z]+\(tm\) .*, Ver [0-9]\.[0-9]$" ||
    fail "$tool --version: no program version line: $(cat "$work/out")"
done

# Each tool's --help lists its actions, the settings they take and the exit statuses.
while read -r tool texts; do
  run "$tool" --help
  for text in $texts "Exit_status"; do
    grep -qF -- "${text//_/ }" "$work/out" || fail "$tool --help does not list ${text//_/ }"
  done
done <<'EOF'
TRACEL20 --download --log --port_PORT --output_FILE
RIVDL_20 --download --port_PORT --output_FILE
MARDOCK --download --rate_BPS --address_HEX --port_PORT --output_FILE
KESTRINE --mode_AM|NFM|WFM --frequency_MHZ --rate_BPS --address_HEX --port_PORT
EOF

# Without an option, as ever: no terminal, no program.
run TRACEL20
expect_answer "TRACEL20 without a terminal" 1 out
grep -qF "needs a terminal" "$work/err" || fail "TRACEL20 without a terminal: $(cat "$work/err")"
echo "command_line: all cases passed"
