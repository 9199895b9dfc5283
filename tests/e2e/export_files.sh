#!/usr/bin/env bash
# halvern-export on the tools' files, read back by the programs an owner uses: Python's csv
# module reads both CSVs, CHIRP's own generic-CSV driver loads the memories, gpsbabel reads the
# GPX waypoints at the positions of the csv rows, rsvg-convert renders every kind of picture.
# Bad input is named by file and line with status 1 and leaves no output file; usage errors
# are status 2. The RIVDL_20 file is a real download from halvern-sim (rivdl_20_download.expected).
# Usage: export_files.sh BIN_DIR
source "$(dirname "$0")/lib.sh"
needs python3 gpsbabel rsvg-convert
built halvern-export
x=$bin/halvern-export
cd "$work" || exit 1

cp "$here/rivdl_20_download.expected" MEMORY.TXT
# TRACEL20's download and log lines, then MARDOCK's download appended, as the files grow.
cat >FREQ.DAT <<'LINES'
"0146.520000",00127
"0162.550000",00003
"0118.100000",01200
0151.625000 MHz     Sat Mar 02 14:05:09 2002
0146.520000 MHz     Sat Mar 02 14:05:41 2002
0151.625000 MHz     Sun Mar 03 09:00:00 2002
"0446.006250",00040
LINES
printf '"0146.520000",00001\r\n' >DOS.DAT  # a file copied from a DOS PC
odd=$'we,ird "name"\xff.dat'                 # a comma, quotes and a byte that is not UTF-8
cp FREQ.DAT "$odd"
records=$(( $(wc -l <FREQ.DAT) * 2 + $(wc -l <MEMORY.TXT) + 1 ))

expect_status() { # status command...: the command's exit status must be the given one
  local want=$1 got
  shift
  "$@" >out.txt 2>err.txt
  got=$?
  [ "$got" = "$want" ] || fail "$* ended with $got, not $want: $(cat err.txt)"
}

# csv: every record a row, the file name intact, read by Python's csv module.
expect_status 0 "$x" csv --tz America/Argentina/Buenos_Aires -o all.csv FREQ.DAT MEMORY.TXT DOS.DAT "$odd"
python3 - all.csv "$records" <<'PY' || fail "Python's csv module does not read all.csv as written"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
assert len(rows) == int(sys.argv[2]), len(rows)
assert list(rows[0]) == ["source", "line", "kind", "bank", "number", "frequency_mhz", "count", "mh",
                         "ms", "ml", "ls", "time", "latitude", "longitude"], list(rows[0])
odd = [r for r in rows if r["source"] == 'we,ird "name"\ufffd.dat']
assert len(odd) == 7, set(r["source"] for r in rows)
first = rows[0]
assert (first["kind"], first["frequency_mhz"], first["count"]) == ("memory", "146.520000", "127")
log = rows[3]
assert (log["kind"], log["time"], log["line"]) == ("tracel20_log", "2002-03-02T14:05:09-03:00", "4"), log
riv = [r for r in rows if r["source"] == "MEMORY.TXT"]
assert riv[0]["kind"] == "rivdl_20_memory" and riv[0]["time"] == "2020-11-04T13:20:14-03:00", riv[0]
assert (riv[0]["mh"], riv[0]["ms"], riv[0]["ml"]) == ("251", "62", "6"), riv[0]
assert abs(float(riv[0]["latitude"]) + (34 + 40.26 / 60)) < 1e-6, riv[0]
assert riv[-1]["kind"] == "rivdl_20_log" and riv[-1]["number"] == "39", riv[-1]
assert [r for r in rows if r["source"] == "DOS.DAT"][0]["count"] == "1"
PY

# chirp: the most heard first, read by Python's csv module and by CHIRP itself.
expect_status 0 "$x" chirp -o chirp.csv FREQ.DAT
python3 - chirp.csv <<'PY' || fail "chirp.csv is not what Python's csv module expects"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
assert [r["Frequency"] for r in rows] == ["118.100000", "146.520000", "446.006250", "162.550000",
                                          "151.625000"], [r["Frequency"] for r in rows]
assert [r["Location"] for r in rows] == ["1", "2", "3", "4", "5"]
assert rows[0]["Mode"] == "AM" and rows[1]["Mode"] == "FM", rows[0]
assert rows[4]["Comment"] == "logged 2 times 2002-03-02T14:05:09 to 2002-03-03T09:00:00", rows[4]
PY
expect_status 0 "$x" chirp --limit 2 FREQ.DAT
[ "$(wc -l <out.txt)" = 3 ] || fail "--limit 2 gave $(wc -l <out.txt) lines"
# A frequency on each raster CHIRP's TStep can name, and one on none.
printf '"0146.522500",00009\n"0146.521000",00008\n"0146.520500",00007\n"0146.520100",00006\n' >rasters.dat
if /usr/bin/python3 -c "import chirp.drivers.generic_csv" 2>/dev/null; then
  "$x" chirp -o memories.csv FREQ.DAT MEMORY.TXT rasters.dat || fail "no chirp export of the files"
  /usr/bin/python3 - memories.csv <<'PY' || fail "CHIRP does not take memories.csv"
import csv, sys
from chirp.drivers import generic_csv
radio = generic_csv.CSVRadio(None)
radio._blank()
# CHIRP's own loader opens the file with mode "rU", which Python 3.11 refuses; its parser is
# handed the file directly.
with open(sys.argv[1], newline="") as f:
    radio._load(f)
assert radio.errors == [], radio.errors
expected = list(csv.DictReader(open(sys.argv[1], newline="")))
memories = [m for m in radio.get_memories() if not m.empty]
assert len(memories) == len(expected), (len(memories), len(expected))
for m, row in zip(memories, expected):
    assert m.number == int(row["Location"]) and m.freq == round(float(row["Frequency"]) * 1e6), (m, row)
    assert radio.validate_memory(m) == [], radio.validate_memory(m)
    assert m.comment == row["Comment"]
    assert m.tuning_step == float(row["TStep"]), (m.tuning_step, row)
steps = {row["Frequency"]: row["TStep"] for row in expected}
assert [steps[f] for f in ["146.520000", "446.006250", "146.522500", "146.521000", "146.520500",
                           "146.520100"]] == ["5.00", "6.25", "2.50", "1.00", "0.50", "5.00"], steps
PY
else
  echo "export_files: CHIRP is not installed, its import not tried"
fi

# gpx: gpsbabel finds one waypoint per RIVDL_20 record, where the csv rows put them, and at
# the instant the record's local time stands for in its zone, whatever gpsbabel's own zone is:
# Berlin's summer and winter time, the hour skipped in spring and the hour shown twice in
# autumn (the offset before the change).
cat >berlin.txt <<'LINES'
00000,0146.520000,07,08:24:32,SAT,10-17-2020,52:31.12N,013:24.30E
00001,0146.520000,07,13:20:14,WED,11-04-2020,52:31.12N,013:24.30E
00002,0146.520000,07,02:30:00,SUN,03-28-2021,52:31.12N,013:24.30E
00003,0146.520000,07,02:30:00,SUN,10-31-2021,52:31.12N,013:24.30E
LINES
expect_status 0 "$x" gpx --tz Europe/Berlin -o riv.gpx MEMORY.TXT FREQ.DAT berlin.txt
TZ=Asia/Tokyo gpsbabel -i gpx -f riv.gpx -o unicsv,utc=0 -F babel.csv || fail "gpsbabel does not read riv.gpx"
"$x" csv --tz Europe/Berlin MEMORY.TXT berlin.txt >riv.csv
python3 - babel.csv riv.csv <<'PY' || fail "gpsbabel's waypoints differ from the csv rows"
import csv, sys, datetime
from zoneinfo import ZoneInfo
# In UTC, since Python never finds a time of a skipped or doubled hour equal to another zone's.
def utc(text): return datetime.datetime.fromisoformat(text).astimezone(datetime.timezone.utc)
babel = list(csv.DictReader(open(sys.argv[1], newline="")))
ours = list(csv.DictReader(open(sys.argv[2], newline="")))
assert len(babel) == len(ours) == 150, (len(babel), len(ours))
for b, o in zip(babel, ours):
    assert abs(float(b["Latitude"]) - float(o["latitude"])) < 1e-6, (b, o)
    assert abs(float(b["Longitude"]) - float(o["longitude"])) < 1e-6, (b, o)
    assert b["Name"] == o["frequency_mhz"] + " MHz", (b, o)
    local = datetime.datetime.fromisoformat(o["time"][:19]).replace(tzinfo=ZoneInfo("Europe/Berlin"))
    instant = local.astimezone(datetime.timezone.utc)
    assert utc(o["time"]) == instant, o["time"]
    assert utc(b["Date"].replace("/", "-") + "T" + b["Time"] + "+00:00") == instant, (b, o)
assert [o["time"][19:] for o in ours[-4:]] == ["+02:00", "+01:00", "+01:00", "+02:00"], ours[-4:]
PY
# Without --tz, the zone of the computer: TZ, else the system's.
TZ=Europe/Berlin "$x" gpx -o default.gpx MEMORY.TXT FREQ.DAT berlin.txt || fail "no gpx with TZ set"
cmp -s default.gpx riv.gpx || fail "TZ=Europe/Berlin gives another gpx than --tz Europe/Berlin"
system=$(env -u TZ date -d '2020-11-04 13:20:14' +%:z)
env -u TZ "$x" csv MEMORY.TXT >system.csv || fail "no csv without TZ"
[ "$(sed -n 2p system.csv | cut -d, -f12)" = "2020-11-04T13:20:14$system" ] ||
  fail "without TZ the time is not in the system's zone ($system): $(sed -n 2p system.csv)"
for zone in Mars/Olympus_Mons +5:30 ../../etc/passwd; do
  expect_status 2 "$x" csv --tz "$zone" MEMORY.TXT
  grep -qx "halvern-export: --tz $zone: .* (see halvern-export --help)" err.txt || fail "--tz $zone: $(cat err.txt)"
done
TZ=Mars/Olympus_Mons expect_status 2 "$x" gpx MEMORY.TXT
grep -q '^halvern-export: TZ=Mars/Olympus_Mons is no time zone' err.txt || fail "a bad TZ is not told: $(cat err.txt)"
expect_status 0 "$x" gpx -o odd.gpx "$odd" MEMORY.TXT
gpsbabel -i gpx -f odd.gpx -o unicsv -F - >/dev/null || fail "gpsbabel does not read odd.gpx"

# svg: every kind of picture renders; none needs a script, a font or a link from outside.
python3 - <<'PY'
# More than ten frequencies at the positions (the colour scale) and a single record.
import random
random.seed(4)
with open("many.txt", "w") as f:
    for i in range(400):
        f.write("00000,%04d.%06d,07,1%d:%02d:00,WED,11-04-2020,34:%02d.%02dS,058:%02d.%02dW\n" % (
            140 + i % 30, 125000 * (i % 8), i % 10, i % 60, random.randint(0, 59), random.randint(0, 99),
            random.randint(0, 59), random.randint(0, 99)))
open("one.txt", "w").write('"0146.520000",00127\n')
PY
for input in "FREQ.DAT MEMORY.TXT" "MEMORY.TXT" "FREQ.DAT" "many.txt" "one.txt" "$odd"; do
  read -ra files <<<"$input"
  [ "$input" = "$odd" ] && files=("$odd")
  expect_status 0 "$x" svg -o picture.svg "${files[@]}"
  rsvg-convert picture.svg -o picture.png 2>err.txt || fail "rsvg-convert cannot render the svg of $input: $(cat err.txt)"
  [ -s picture.png ] || fail "no picture of $input"
  if grep -qiE '<script|href|@import|@font-face|<image' picture.svg; then
    fail "the svg of $input reaches outside itself"
  fi
done

# README's picture is what the command beside it makes of export/example's files.
root=$(cd "$here/../.." && pwd)
shown=$(sed -n 's/^    \$ halvern-export \(svg .*\)$/\1/p' "$root/README.md")
[ -n "$shown" ] || fail "README shows no svg command"
grep -qF '](export/example/heard.svg)' "$root/README.md" || fail "README does not show export/example/heard.svg"
mkdir example && cp "$root/export/example/FREQ.DAT" "$root/export/example/MEMORY.TXT" example/
read -ra words <<<"$shown"
(cd example && "$x" "${words[@]}") || fail "README's command fails: halvern-export $shown"
cmp -s example/heard.svg "$root/export/example/heard.svg" ||
  fail "export/example/heard.svg is not what 'halvern-export $shown' makes in export/example"
rsvg-convert example/heard.svg -o example/heard.png || fail "rsvg-convert cannot render README's picture"

# Bad lines: each named by file and line, status 1, and no output file at all.
printf '"0146.520000",00127\n"0146.52000x",00127\n\n' >bad.dat
echo old >kept.csv
expect_status 1 "$x" csv -o kept.csv FREQ.DAT bad.dat
grep -qx 'bad.dat:2: column 12: a digit expected in a memory record' err.txt || fail "no bad.dat:2 message: $(cat err.txt)"
grep -qx 'bad.dat:3: an empty line, not a record' err.txt || fail "no bad.dat:3 message: $(cat err.txt)"
[ "$(cat kept.csv)" = old ] || fail "a failed export changed kept.csv"
expect_status 1 "$x" gpx -o new.gpx bad.dat
[ ! -e new.gpx ] || fail "a failed export left new.gpx"
expect_status 1 "$x" csv - <bad.dat
grep -q '^<stdin>:2: ' err.txt || fail "standard input is not named: $(cat err.txt)"
expect_status 1 "$x" svg -o missing.svg FREQ.DAT no-such.dat
grep -qx 'halvern-export: no-such.dat: No such file or directory' err.txt || fail "the missing file is not named: $(cat err.txt)"
[ ! -e missing.svg ] || fail "an export with a missing input left missing.svg"
expect_status 1 "$x" csv -o no-such-folder/out.csv FREQ.DAT
# --skip-bad: the bad lines told as without it, the rest exported.
expect_status 0 "$x" csv --skip-bad -o skipped.csv FREQ.DAT bad.dat
grep -qx 'bad.dat:2: column 12: a digit expected in a memory record' err.txt || fail "--skip-bad does not tell bad.dat:2: $(cat err.txt)"
grep -qx 'halvern-export: 2 bad lines left out' err.txt || fail "--skip-bad does not say how many: $(cat err.txt)"
[ "$(wc -l <skipped.csv)" = $(( $(wc -l <FREQ.DAT) + 2 )) ] || fail "--skip-bad exported $(cat skipped.csv)"
[ "$(tail -1 skipped.csv | cut -d, -f1-2)" = bad.dat,1 ] || fail "--skip-bad lost bad.dat:1: $(tail -1 skipped.csv)"
# A run that finds nothing to export says so: status 1 and no output, skipped lines or not.
: >empty.txt
printf '"0146.52000x",00127\n' >allbad.dat
for run in "csv empty.txt" "svg empty.txt" "gpx FREQ.DAT" "csv --skip-bad allbad.dat"; do
  read -ra words <<<"$run"
  expect_status 1 "$x" "${words[@]}" -o nothing.out
  grep -qE '^halvern-export: no record (in the input|with a position)' err.txt || fail "'$run' does not say it found nothing: $(cat err.txt)"
  [ ! -e nothing.out ] || fail "'$run' wrote nothing.out"
  expect_status 1 "$x" "${words[@]}"
  [ ! -s out.txt ] || fail "'$run' wrote to standard output: $(head -3 out.txt)"
done

# A wrong weekday is told, the export goes on.
printf '0151.625000 MHz     Sun Mar 02 14:05:09 2002\n' >weekday.dat
expect_status 0 "$x" csv weekday.dat
grep -qx 'weekday.dat:1: warning: the line says Sunday, but 2002-03-02 was a Saturday' err.txt ||
  fail "no weekday warning: $(cat err.txt)"

# Ended by a signal while it reads: no output file and no temporary file beside it.
mkfifo feed
sleep 30 >feed &
holder=$!
"$x" csv -o fed.csv - <feed 2>/dev/null &
export_pid=$!
sleep 0.3
kill -TERM "$export_pid"
wait "$export_pid"
status=$?
kill "$holder" 2>/dev/null
[ "$status" = 143 ] || fail "halvern-export ended with $status after SIGTERM"
leftovers=$(ls -A | grep -c 'fed\.csv')
[ "$leftovers" = 0 ] || fail "SIGTERM left $(ls -A | grep fed)"

# Usage: status 2 with the reason; --help and --version answer and exit.
for args in "" "csv" "xml FREQ.DAT" "csv --limit 3 FREQ.DAT" "chirp --limit 0 FREQ.DAT" "csv -x FREQ.DAT" "csv -o" "svg --tz UTC FREQ.DAT"; do
  read -ra words <<<"$args"
  expect_status 2 "$x" "${words[@]}"
  grep -q '^halvern-export: .*(see halvern-export --help)$' err.txt || fail "'$args': no reason: $(cat err.txt)"
done
expect_status 0 "$x" --help
grep -q '^usage: halvern-export FORMAT \[-o OUTPUT\] FILE\.\.\.$' out.txt || fail "--help: $(head -1 out.txt)"
expect_status 0 "$x" --version
grep -qE '^halvern-export \(halvern-tools\) [0-9]+\.[0-9]+\.[0-9]+$' out.txt || fail "--version: $(cat out.txt)"

echo "export_files: all cases passed"
