// What is known of each distinct frequency: the counts of its memory records, how often it was
// logged, and when first and last. Memory grows with the distinct frequencies only (40 bytes
// and an index slot each), never with the number of records.
//
// A recorder counts on between downloads, and each download appends all its memories again:
// within one input a frequency's count is the greatest among its memory records (the last
// download's, unless the recorder was cleared or that download ended early); the inputs' counts
// add up, as those of several recorders. An input's records all come before the next input's.
//
// Interface summary:
//   Heard                         one frequency's figures
//   FrequencyTable::add(r, file)  a record's part, `file` numbering its input: a memory record
//                                 gives its count as above, every other record is one logging
//                                 at its time
//   most_heard()                  the frequencies, most heard first (counts and loggings
//                                 together), lower frequency first among equals
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "export/record.hpp"

namespace exporter {

// An input's number is kept modulo inputs_apart, to fit beside the frequency: every
// inputs_apart inputs all greatest counts are set to nothing, so that no entry passes for one
// of an input it never saw.
constexpr std::uint32_t inputs_apart = 1 << 13;

struct Heard {
    std::uint64_t hz : 34 = 0;        // 9999.999999 MHz at most
    std::uint64_t greatest : 17 = 0;  // in the input `input` numbers (a record counts to 99999)
    std::uint64_t input : 13 = 0;
    std::uint64_t count = 0;  // the inputs' greatest counts added up, that one's too
    std::uint32_t memories = 0;
    std::uint32_t logged = 0;
    std::int64_t first = 0;  // seconds_of() the first and last time logged, when logged
    std::int64_t last = 0;

    std::uint64_t weight() const { return count + logged; }
};

class FrequencyTable {
  public:
    void add(const Record& record, std::uint32_t file);
    std::vector<const Heard*> most_heard() const;

  private:
    Heard& find(std::uint64_t hz);
    void grow();

    std::deque<Heard> entries_;         // stable while it grows: no copy of all at once
    std::vector<std::uint32_t> slots_;  // open addressing: entry index + 1, 0 empty
    std::uint32_t file_ = 0;            // the input being read
};

}  // namespace exporter
