// What is known of each distinct frequency: the counts of its memory records, how often it was
// logged, and when first and last. Memory grows with the distinct frequencies only (40 bytes
// and an index slot each), never with the number of records.
//
// Interface summary:
//   Heard                   one frequency's figures
//   FrequencyTable::add(r)  a record's part: a memory record adds its count, every other record
//                           is one logging at its time
//   most_heard()            the frequencies, most heard first (counts and loggings together),
//                           lower frequency first among equals
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "export/record.hpp"

namespace exporter {

struct Heard {
    std::uint64_t hz = 0;
    std::uint64_t count = 0;  // sum of the memory records' counts
    std::uint32_t memories = 0;
    std::uint32_t logged = 0;
    std::int64_t first = 0;  // seconds_of() the first and last time logged, when logged
    std::int64_t last = 0;

    std::uint64_t weight() const { return count + logged; }
};

class FrequencyTable {
  public:
    void add(const Record& record);
    std::vector<const Heard*> most_heard() const;

  private:
    Heard& find(std::uint64_t hz);
    void grow();

    std::deque<Heard> entries_;         // stable while it grows: no copy of all at once
    std::vector<std::uint32_t> slots_;  // open addressing: entry index + 1, 0 empty
};

}  // namespace exporter
