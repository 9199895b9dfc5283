// What halvern-export writes for a small mixed file: the csv rows, the CHIRP memories in the
// order of how often they were heard, the GPX waypoints, and text from the input that can
// break neither XML nor a CSV row.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "export/format.hpp"
#include "export/frequency_table.hpp"
#include "export/line_reader.hpp"
#include "export/parse_record.hpp"
#include "export/text_escape.hpp"

namespace {

// Both memory and log lines of each tool's layout. The tests below rely on the order, since line
// numbers appear in their output, and on the totals: 146.52 MHz is heard 127 + 1 times, 162.55 MHz
// 3 + 1, 118.1 MHz 4 and 151.625 MHz 2.
const std::vector<std::string> mixed = {
    "\"0146.520000\",00127",
    "0151.625000 MHz     Sat Mar 02 14:05:09 2002",
    "00,012,0146.520000,00012,07,1,14:05:09,SUN,02-03-2002,51:30.26N,000:07.39W",
    "00417,0162.550000,07,23:59:59,MON,12-31-2001,33:51.35S,151:12.56E",
    "\"0162.550000\",00003",
    "0151.625000 MHz     Sat Mar 02 14:15:00 2002",
    "\"0118.100000\",00004",  // as often heard as 162.55 MHz, and lower
};

using Make = std::unique_ptr<exporter::Format> (*)(std::FILE*, const exporter::Settings&);

std::string exported(Make make, const std::string& name, exporter::Settings settings = {},
                     const std::vector<std::string>& lines = mixed) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        auto format = make(out, settings);
        long line = 0;
        exporter::Record r;  // one for every line, as halvern-export reads them
        for (const std::string& l : lines) {
            EXPECT_EQ(exporter::parse_record(l, r), "");
            format->add({name, ++line}, r);
        }
        EXPECT_TRUE(format->finish());
    }
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// Default settings with only the zone chosen; a name that is refused fails the test with the
// reason in `error`.
exporter::Settings in_zone(std::string_view name) {
    exporter::Settings settings;
    std::string error;
    EXPECT_TRUE(settings.zone.choose(name, error)) << error;
    return settings;
}

TEST(Csv, OneRowPerRecordInFileOrder) {
    // The zone is appended to the recorded time without shifting it. Dates are read month first,
    // so 02-03-2002 becomes 2002-02-03. Positions become signed degrees: 51:30.26N is 51 + 30.26 /
    // 60 = 51.504333, and west and south are negative.
    EXPECT_EQ(
        exported(exporter::make_csv, "FREQ.DAT", in_zone("-03:00")),
        "source,line,kind,bank,number,frequency_mhz,count,mh,ms,ml,ls,time,latitude,longitude\n"
        "FREQ.DAT,1,memory,,,146.520000,127,,,,,,,\n"
        "FREQ.DAT,2,tracel20_log,,,151.625000,,,,,,2002-03-02T14:05:09-03:00,,\n"
        "FREQ.DAT,3,rivdl_20_memory,0,12,146.520000,,12,7,1,,2002-02-03T14:05:09-03:00,51.504333,"
        "-0.123167\n"
        "FREQ.DAT,4,rivdl_20_log,,417,162.550000,,,,,7,2001-12-31T23:59:59-03:00,-33.855833,"
        "151.209333\n"
        "FREQ.DAT,5,memory,,,162.550000,3,,,,,,,\n"
        "FREQ.DAT,6,tracel20_log,,,151.625000,,,,,,2002-03-02T14:15:00-03:00,,\n"
        "FREQ.DAT,7,memory,,,118.100000,4,,,,,,,\n");
}

TEST(Csv, AFileNameCannotBreakARow) {
    const std::string out = exported(exporter::make_csv, "a,\"b\".dat");
    // The name holds a comma and quotes, so the field is quoted and its inner quotes doubled. The
    // leading newline in the pattern proves that the field starts its row.
    EXPECT_NE(out.find("\n\"a,\"\"b\"\".dat\",1,memory,"), std::string::npos) << out;
}

// 118.1 MHz and 162.55 MHz are heard four times each, 162.55 MHz first in the file: the lower
// comes first, and a limit between them keeps it.
TEST(Chirp, MostHeardFirstWithCountsAndTimes) {
    // No zone is chosen here, so the times carry no offset.
    const std::string out = exported(exporter::make_chirp, "FREQ.DAT");
    const std::string header =
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
        "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n";
    // 118.1 MHz lies in the aeronautical band, where voice is AM; the other frequencies of the
    // file get FM.
    const std::string first_two =
        "1,146.520,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,"
        "count 127 in 1 memory record; logged 1 time 2002-02-03T14:05:09,,,,\n"
        "2,118.100,118.100000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM,5.00,,,"
        "count 4 in 1 memory record,,,,\n";
    EXPECT_EQ(out, header + first_two +
                       "3,162.550,162.550000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,"
                       "count 3 in 1 memory record; logged 1 time 2001-12-31T23:59:59,,,,\n"
                       "4,151.625,151.625000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,"
                       "logged 2 times 2002-03-02T14:05:09 to 2002-03-02T14:15:00,,,,\n");
    // The limit applies after sorting: 162.55 MHz stands earlier in the file, yet it is the one
    // left out.
    exporter::Settings two;
    two.limit = 2;
    EXPECT_EQ(exported(exporter::make_chirp, "FREQ.DAT", two), header + first_two);
}

// A recorder downloaded three times into one file (its counts grown meanwhile, the last
// download cut short) and a second recorder's file: within a file a frequency counts its greatest
// count, never the sum of the downloads; the files add up.
TEST(Chirp, RepeatedDownloadsCountOnceTheFilesAddUp) {
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"FREQ.DAT", "\"0146.520000\",00100"}, {"FREQ.DAT", "\"0162.550000\",00090"},
        {"FREQ.DAT", "\"0146.520000\",00120"}, {"FREQ.DAT", "\"0162.550000\",00095"},
        {"FREQ.DAT", "\"0146.520000\",00130"},  // cut short: 162.55 MHz stays at 95
        {"B.DAT", "\"0162.550000\",00040"},
    };
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        auto format = exporter::make_chirp(out, {});
        exporter::Record r;
        long line = 0;
        for (const auto& [name, record] : inputs) {
            EXPECT_EQ(exporter::parse_record(record, r), "");
            format->add({name, ++line}, r);
        }
        EXPECT_TRUE(format->finish());
    }
    std::fclose(out);
    const std::string result(text, size);
    std::free(text);
    EXPECT_EQ(result.substr(result.find('\n') + 1),
              "1,162.550,162.550000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,"
              "count 135 (each input's greatest of 3 memory records),,,,\n"
              "2,146.520,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,"
              "count 130 (each input's greatest of 3 memory records),,,,\n");
}

// The CHIRP row of one memory record: its given column (0 Location, 12 Mode, 13 TStep).
std::string chirp_column(const std::string& mhz, int column) {
    const std::string out =
        exported(exporter::make_chirp, "FREQ.DAT", {}, {"\"" + mhz + "\",00001"});
    std::string row = out.substr(out.find('\n') + 1);
    for (int c = 0; c < column; ++c) row.erase(0, row.find(',') + 1);
    return row.substr(0, row.find(','));
}

// Mode: AM below 30 MHz and in the air band, WFM for broadcast, FM elsewhere; each band's upper
// end is the next band's.
TEST(Chirp, ModeOfTheBand) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0029.999999", "AM"},  {"0030.000000", "FM"}, {"0087.500000", "WFM"},
        {"0107.999999", "WFM"}, {"0108.000000", "AM"}, {"0136.999999", "AM"},
        {"0137.000000", "FM"},
    };
    for (const auto& [mhz, mode] : cases) EXPECT_EQ(chirp_column(mhz, 12), mode) << mhz;
}

// An input's number is kept in a few bits: two inputs whose numbers those bits cannot tell
// apart still add up, and the greatest count a record can have stays whole.
TEST(FrequencyTable, InputsFarApartAddUpAndTheGreatestCountIsWhole) {
    exporter::Record r;
    ASSERT_EQ(exporter::parse_record("\"0146.520000\",99999", r), "");
    exporter::FrequencyTable table;
    table.add(r, 1);
    r.count = 50;
    table.add(r, 1 + exporter::inputs_apart);
    const auto heard = table.most_heard();
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0]->count, 99999U + 50U);
    EXPECT_EQ(heard[0]->hz, 146'520'000U);
}

// TStep: the coarsest raster among CHIRP's steps that the frequency lies on.
TEST(Chirp, TuningStepOfTheFrequencysRaster) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0146.520000", "5.00"}, {"0446.006250", "6.25"}, {"0162.562500", "6.25"},
        {"0146.522500", "2.50"}, {"0146.521000", "1.00"}, {"0146.520500", "0.50"},
        {"0146.520100", "5.00"},  // on none: CHIRP rounds it
        {"0000.000000", "5.00"},
    };
    for (const auto& [mhz, step] : cases) EXPECT_EQ(chirp_column(mhz, 13), step) << mhz;
}

// Sydney's summer time in December and February.
TEST(Gpx, AWaypointForEveryPosition) {
    // The file name holds characters that XML reserves, so the comment element shows whether they
    // are escaped.
    const std::string out =
        exported(exporter::make_gpx, "<M&M's>.txt", in_zone("Australia/Sydney"));
    EXPECT_EQ(out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gpx version=\"1.1\" creator=\"halvern-export\" "
              "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
              "  <wpt lat=\"51.504333\" lon=\"-0.123167\">\n"
              "    <time>2002-02-03T14:05:09+11:00</time>\n"
              "    <name>146.520000 MHz</name>\n"
              "    <cmt>&lt;M&amp;M&apos;s&gt;.txt:3</cmt>\n"
              "    <desc>RIVDL_20 bank 00 memory 012</desc>\n"
              "  </wpt>\n"
              "  <wpt lat=\"-33.855833\" lon=\"151.209333\">\n"
              "    <time>2001-12-31T23:59:59+11:00</time>\n"
              "    <name>162.550000 MHz</name>\n"
              "    <cmt>&lt;M&amp;M&apos;s&gt;.txt:4</cmt>\n"
              "    <desc>RIVDL_20 log entry 00417</desc>\n"
              "  </wpt>\n"
              "</gpx>\n");
}

TEST(Svg, SelfContainedWithEveryPanel) {
    exporter::Settings settings;
    // The markup goes in through the settings' list of inputs, not through the name given with
    // each record.
    settings.inputs = {"x<title>&<script>alert(1)"};
    const std::string out = exported(exporter::make_svg, "x", settings);
    EXPECT_EQ(out.find("<script"), std::string::npos);
    EXPECT_NE(out.find("x&lt;title&gt;&amp;&lt;script&gt;alert(1)"), std::string::npos);
    // Marks of content a viewer would fetch from elsewhere. A bare "http" is not among them,
    // because the namespace an SVG declares is itself such an address.
    for (const char* external : {"href", "@import", "url(http", "<image", "@font-face"}) {
        EXPECT_EQ(out.find(external), std::string::npos) << external;
    }
    // The mixed file has times, counts and positions, so it gives each of these panels something
    // to draw.
    for (const char* title : {"Frequencies heard over time", "Counts per frequency",
                              "Positions (RIVDL_20)", "frequency (MHz)", "latitude (degrees"}) {
        EXPECT_NE(out.find(title), std::string::npos) << title;
    }
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Two Rivelon records twelve days apart and a TRACEL20 log of 2026: a time panel each, with
// its date and the log's seconds, and one key of the kinds for all.
TEST(Svg, ATimePanelForEachStretchOfRecords) {
    // Each 2020 record is a stretch of its own. The two TRACEL20 lines are only 44 seconds apart
    // and share the third, whose axis has a label at 05:25:00 between them.
    const std::string out =
        exported(exporter::make_svg, "x", {},
                 {"00000,0146.520000,07,13:20:14,WED,11-04-2020,34:40.26S,058:16.14W",
                  "00001,0462.725000,07,16:54:34,MON,11-16-2020,34:49.80S,058:38.37W",
                  "0151.625000 MHz     Sat Dec 26 05:24:28 2026",
                  "0446.006250 MHz     Sat Dec 26 05:25:12 2026"});
    // The angle brackets around a part make it match the whole text of an element, not a piece of
    // a longer one.
    for (const char* part :
         {"Frequencies heard over time, stretch 1 of 3",
          "time as recorded, on 2020-11-04 (the time "
          "between stretches left out)",
          "time as recorded, on 2020-11-16", "Frequencies heard over time, stretch 3 of 3",
          "time as recorded, on 2026-12-26", ">05:25:00<", ">TRACEL20 log<", ">RIVDL_20 log<"}) {
        EXPECT_TRUE(has(out, part)) << part;
    }
    const std::string one = exported(exporter::make_svg, "x", {},
                                     {"0151.625000 MHz     Sat Dec 26 05:24:28 2026",
                                      "0446.006250 MHz     Sat Dec 26 05:25:12 2026"});
    // The closing tag right after the title shows that a single stretch gets no number.
    EXPECT_TRUE(has(one, "Frequencies heard over time</text>"));
    EXPECT_FALSE(has(one, "stretch"));
}

// The key of a few frequencies names each whole: 145.5125 MHz is not 145.512 MHz, and both get
// a colour of their own.
TEST(Svg, TheKeyShowsEachFrequencyWhole) {
    const std::string out =
        exported(exporter::make_svg, "x", {},
                 {"00000,0145.512500,07,13:20:14,WED,11-04-2020,34:40.26S,058:16.14W",
                  "00001,0145.512000,07,13:21:14,WED,11-04-2020,34:41.26S,058:17.14W"});
    for (const char* part : {">145.5125<", ">145.512<", "#1f77b4", "#ff7f0e"}) {
        EXPECT_TRUE(has(out, part)) << part;
    }
}

// More than ten frequencies at the positions: a colour scale, logarithmic and labelled so,
// from the lowest frequency to the highest with round ones between.
TEST(Svg, TheColourScaleSaysWhatItIs) {
    // Twelve different frequencies, all at one position, in two groups far apart. For i = 6 the
    // line starts "00006,1296.006000", and every line is 65 characters long, which fits the buffer
    // with its NUL.
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) {  // 146.520 to 146.525 MHz and 1296.006 to 1296.011 MHz
        char line[80];
        std::snprintf(line, sizeof line,
                      "%05d,%s.%06d,07,13:20:14,WED,11-04-2020,34:40.26S,058:16.14W", i,
                      i < 6 ? "0146" : "1296", i < 6 ? 520000 + i * 1000 : i * 1000);
        lines.push_back(line);
    }
    const std::string out = exported(exporter::make_svg, "x", {}, lines);
    // The scale's ends are the exact lowest and highest frequency; 200, 500 and 1000 are the round
    // values between them.
    for (const char* part :
         {">MHz, log scale<", ">146.520<", ">1296.011<", ">200<", ">500<", ">1000<"}) {
        EXPECT_TRUE(has(out, part)) << part;
    }
}

// One input with the result expected from each of the two escapes.
struct Escape {
    std::string text;
    std::string xml;
    std::string csv;
};

TEST(TextEscape, XmlAndCsv) {
    // CSV leaves &, < and > alone and quotes a field for a comma or a quote. In both outputs a
    // newline becomes U+FFFD, so a name stays on one line, and invalid UTF-8 gives one U+FFFD per
    // byte: two for the overlong form, three for the surrogate.
    const std::vector<Escape> cases = {
        {"FREQ.DAT", "FREQ.DAT", "FREQ.DAT"},
        {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;", "\"a&b<c>\"\"d'\""},
        {"Grüße", "Grüße", "Grüße"},                        // valid UTF-8 stays
        {"bad\xFFname", "bad\uFFFDname", "bad\uFFFDname"},  // a stray byte
        {"new\nline,", "new\uFFFDline,", "\"new\uFFFDline,\""},
        {"\xC0\xAF", "\uFFFD\uFFFD", "\uFFFD\uFFFD"},                  // an overlong '/'
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
    };
    for (const Escape& c : cases) {
        EXPECT_EQ(exporter::xml_escaped(c.text), c.xml) << c.text;
        EXPECT_EQ(exporter::csv_field(c.text), c.csv) << c.text;
    }
}

// All lines the reader finds in `input`, with a marker in place of each overlong one.
std::vector<std::string> lines_of(const std::string& input) {
    // The stream is opened for reading only, so the const_cast leads to no write. fmemopen may
    // refuse a size of zero, hence /dev/null for an empty input.
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (input.empty()) in = std::fopen("/dev/null", "r");
    exporter::LineReader reader(in);
    std::vector<std::string> lines;
    std::string_view line;
    bool too_long = false;
    // Each line is copied into a string at once, since a view need not outlast the next read.
    while (reader.next(line, too_long))
        lines.push_back(too_long ? "<too long>" : std::string(line));
    std::fclose(in);
    return lines;
}

TEST(LineReader, NewlinesOfLinuxAndDosAndOverlongLines) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines_of(""), Lines{});
    EXPECT_EQ(lines_of("a\nb\n"), (Lines{"a", "b"}));
    // The carriage return of a DOS line end is dropped with the newline.
    EXPECT_EQ(lines_of("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(lines_of("a\n\nb"), (Lines{"a", "", "b"}));  // the last line without newline
    // Only the overlong line is lost: reading goes on after its newline, and "b" comes out whole.
    EXPECT_EQ(lines_of(std::string(300, 'x') + "\nb\n"), (Lines{"<too long>", "b"}));
    // Longer than the reader's buffer, and at the end without a newline.
    EXPECT_EQ(lines_of("a\n" + std::string(200'000, 'x')), (Lines{"a", "<too long>"}));
    // Lines across the buffer's end come whole.
    std::string many;
    // Each line is 20 bytes with its newline, so the input is 200,000 bytes, as long as the single
    // line above that exceeds the buffer.
    for (int i = 0; i < 10'000; ++i) many += "\"0146.520000\",00127\n";
    const Lines read = lines_of(many);
    // ASSERT rather than EXPECT, so that a broken reader stops the test at the first wrong line
    // instead of reporting thousands.
    ASSERT_EQ(read.size(), 10'000u);
    for (const std::string& l : read) ASSERT_EQ(l, "\"0146.520000\",00127");
}

// A folder given as a file opens, and then no read succeeds: the reader keeps why.
TEST(LineReader, AReadErrorIsKeptWithTheSystemsText) {
    std::FILE* in = std::fopen(".", "r");
    ASSERT_NE(in, nullptr);
    exporter::LineReader reader(in);
    std::string_view line;
    bool too_long = false;
    EXPECT_FALSE(reader.next(line, too_long));
    ASSERT_TRUE(reader.failed());
    EXPECT_EQ(reader.failure().error, EISDIR);
    EXPECT_EQ(reader.failure().text, "Is a directory");
    std::fclose(in);
}

}  // namespace
