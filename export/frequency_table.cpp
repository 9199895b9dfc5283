#include "export/frequency_table.hpp"

#include <algorithm>

#include "export/calendar.hpp"

namespace exporter {
namespace {

std::size_t hash(std::uint64_t hz) {
    return static_cast<std::size_t>((hz * 0x9E3779B97F4A7C15ull) >> 20);
}

}  // namespace

void FrequencyTable::grow() {
    // The size stays a power of two, so that the mask can stand in for a modulo.
    std::vector<std::uint32_t> bigger(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint32_t slot : slots_) {
        if (slot == 0) continue;
        std::size_t at = hash(entries_[slot - 1].hz) & mask;
        while (bigger[at] != 0) at = (at + 1) & mask;
        bigger[at] = slot;
    }
    slots_.swap(bigger);
}

Heard& FrequencyTable::find(std::uint64_t hz) {
    if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash(hz) & mask;
    while (slots_[at] != 0) {
        Heard& h = entries_[slots_[at] - 1];
        if (h.hz == hz) return h;
        at = (at + 1) & mask;
    }
    Heard& h = entries_.emplace_back();
    h.hz = hz;
    slots_[at] = static_cast<std::uint32_t>(entries_.size());
    return h;
}

void FrequencyTable::add(const Record& record, std::uint32_t file) {
    if (file / inputs_apart != file_ / inputs_apart) {
        for (Heard& e : entries_) e.greatest = 0;
    }
    file_ = file;
    Heard& h = find(record.frequency_hz);
    if (record.kind == Kind::memory) {
        if (h.input != file % inputs_apart) {  // its first in this input
            h.input = file % inputs_apart;
            h.greatest = 0;
        }
        if (record.count > h.greatest) {
            h.count += record.count - h.greatest;
            h.greatest = record.count;
        }
        ++h.memories;
        return;
    }
    const std::int64_t when = seconds_of(record.time);
    if (h.logged == 0 || when < h.first) h.first = when;
    if (h.logged == 0 || when > h.last) h.last = when;
    ++h.logged;
}

std::vector<const Heard*> FrequencyTable::most_heard() const {
    std::vector<const Heard*> order;
    order.reserve(entries_.size());
    for (const Heard& h : entries_) order.push_back(&h);
    std::sort(order.begin(), order.end(), [](const Heard* a, const Heard* b) {
        if (a->weight() != b->weight()) return a->weight() > b->weight();
        return a->hz < b->hz;
    });
    return order;
}

}  // namespace exporter
