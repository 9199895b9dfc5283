// halvern-export's reading of arbitrary input: the bytes are cut into lines as the program
// cuts them, and every line is either a record that the tools' writers give back character
// for character, or refused with a reason. Each record then goes through all four formats,
// whose output must be well formed: the CSV rows keep their column count, the XML its
// escaping.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/format.hpp"
#include "export/line_reader.hpp"
#include "export/parse_record.hpp"
#include "tests/support/record_writers.hpp"

namespace {

[[noreturn]] void violated(const char* what, std::string_view line) {
    std::fprintf(stderr, "export_lines: %s: \"%.*s\"\n", what, static_cast<int>(line.size()),
                 line.data());
    std::abort();
}

// Commas outside quotes, per row, must be the header's.
void check_csv(const std::string& text) {
    std::size_t commas = 0, header = 0;
    bool quoted = false, first = true;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == ',') ++commas;
        if (c == '\n') {
            if (first) header = commas;
            if (commas != header) violated("a csv row with another column count", text);
            commas = 0;
            first = false;
        }
    }
}

void check_xml(const std::string& text) {
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
        const std::string_view rest = std::string_view(text).substr(at);
        bool entity = false;
        for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            entity = entity || rest.starts_with(e);
        }
        if (!entity) violated("a bare & in XML", text);
    }
}

std::string exported(std::unique_ptr<exporter::Format> (*make)(std::FILE*,
                                                               const exporter::Settings&),
                     const exporter::Record& record, std::string_view name) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        exporter::Settings settings;
        settings.inputs = {std::string(name)};
        auto format = make(out, settings);
        format->add({name, 1}, record);
        format->finish();
    }
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (!in) return 0;
    exporter::LineReader reader(in);
    std::string_view line;
    bool too_long = false;
    exporter::Record record;
    long lines = 0;
    while (reader.next(line, too_long)) {
        ++lines;
        if (reader.number() != lines) violated("line numbers skip", line);
        if (too_long) continue;
        if (line.size() > exporter::LineReader::max_line) violated("a line past the limit", line);
        const std::string wrong = exporter::parse_record(line, record);
        if (!wrong.empty()) continue;
        if (support::written_again(record) != line)
            violated("not what the writer gives back", line);
        // The line itself serves as the file name: text from the input in every format.
        check_csv(exported(exporter::make_csv, record, line));
        check_csv(exported(exporter::make_chirp, record, line));
        check_xml(exported(exporter::make_gpx, record, line));
        check_xml(exported(exporter::make_svg, record, line));
    }
    std::fclose(in);
    return 0;
}
