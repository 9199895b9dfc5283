/*
 * Models the recorder as a state machine fed one byte at a time. receive() collects bytes in
 * reader_ until a frame is complete, answer() picks the reply by command and sub-command, and
 * send() or refuse() builds the frame that emit() passes to the output. The faults in settings_
 * are applied on the way, with counters that remember how many times each has struck. The settings
 * are read afresh for each request, so a test can change them between requests.
 */
#include "instruments/tracelle.hpp"

#include <algorithm>
#include <utility>

namespace instruments {
namespace {

constexpr halvern::MemorySubs memory_subs = halvern::tracelle_memory;

// Channels a handheld picks up around town, for the wandering current frequency.
constexpr std::array<std::uint64_t, 6> channels{145'500'000, 162'550'000, 446'006'250,
                                                118'100'000, 433'925'000, 151'625'000};
constexpr pc::Nanoseconds dwell = 1500 * pc::nanoseconds_per_millisecond;

// The memory number of a request, or -1 when its two bytes are not packed decimal.
int memory_number(std::span<const std::uint8_t> data) {
    // The bytes 01 23 give 1 * 100 + 23 = 123, so the result lies in 0..9999.
    if (data.size() != 2 || !is_packed(data[0]) || !is_packed(data[1])) return -1;
    return decimal(data[0]) * 100 + decimal(data[1]);
}

}  // namespace

// For 12345, the digit 1 joins top_digit in the first byte, 123 gives 23 and 12345 gives 45, as
// packed_pair keeps only the last two digits. Digits above the fifth are lost.
std::array<std::uint8_t, 3> tracelle_count_bytes(std::uint32_t count, std::uint8_t top_digit) {
    return {packed(top_digit, static_cast<int>(count / 10000 % 10)), packed_pair(count / 100),
            packed_pair(count)};
}

Tracelle::Tracelle(TracelleSettings settings) : settings_(std::move(settings)) {
    // answer() reads exactly three characters: "AB" is padded with a space, "ABCD" is cut to
    // "ABC".
    settings_.identity.resize(3, ' ');
    // Two packed-decimal bytes cannot address more memories than this.
    if (settings_.memories.size() > TracelleSettings::max_memories) {
        settings_.memories.resize(TracelleSettings::max_memories);
    }
}

// The recorder runs at 9600 bps only; at any other rate what it hears is noise.
void Tracelle::line_changed(const pc::LineParams& params) {
    wrong_rate_ = params.bits_per_second != 0 && params.bits_per_second != bits_per_second;
}

void Tracelle::receive(std::uint8_t byte, Output& out) {
    // At the wrong rate the bytes never reach the reader, so the tool gets silence and not a
    // refusal.
    if (wrong_rate_) return;
    if (!reader_.feed(byte)) return;
    if (reader_.destination() != bus_address || reader_.source() != controller) return;
    answer(out);
}

void Tracelle::answer(Output& out) {
    const auto data = reader_.data();
    if (reader_.command() == read_frequency_command && data.empty()) return answer_current(out);
    if (reader_.command() != extended_command || data.empty()) return refuse(out);
    const std::uint8_t sub = data[0];
    if (sub == identification_sub && data.size() == 1) {
        if (heard) heard({TracelleReply::identification});
        const auto& id = settings_.identity;
        const std::array<std::uint8_t, 5> text{
            static_cast<std::uint8_t>(id[0]), static_cast<std::uint8_t>(id[1]),
            static_cast<std::uint8_t>(id[2]), settings_.identity_digits[0],
            settings_.identity_digits[1]};
        return send({extended_command, identification_sub}, text, TracelleReply::identification,
                    out);
    }
    if (sub == memory_subs.frequency || sub == memory_subs.count) return answer_memory(sub, out);
    refuse(out);
}

void Tracelle::answer_memory(std::uint8_t sub, Output& out) {
    const int memory = memory_number(reader_.data().subspan(1));
    // A malformed number is refused at once, without calling heard or applying the reply delay.
    if (memory < 0) return refuse(out);
    const bool frequency = sub == memory_subs.frequency;
    const TracelleReply kind = frequency ? TracelleReply::frequency : TracelleReply::count;
    // Called before the fault settings are read, so what the callback changes in them already
    // applies to this reply.
    if (heard) heard({kind, memory});

    // Checked first, so a request for memory 0 that is refused here does not use up one of the
    // refuse_zero refusals.
    if (settings_.refuse_from && memory >= *settings_.refuse_from) {
        return refuse(out, delay(kind));
    }
    // With refuse_zero at 2, the counter reads 0 and 1 for the first two requests, which are
    // refused, and 2 for the third, which is answered.
    if (memory == 0 && (settings_.refuse_zero == TracelleSettings::always ||
                        zero_requests_++ < settings_.refuse_zero)) {
        return refuse(out, delay(kind));
    }
    const auto index = static_cast<std::size_t>(memory);
    const TracelleMemory entry =
        index < settings_.memories.size() ? settings_.memories[index] : TracelleMemory{};
    if (frequency) {
        return send({extended_command, sub}, frequency_bytes(entry.frequency_hz), kind, out);
    }
    send({extended_command, sub}, tracelle_count_bytes(entry.count, entry.top_digit), kind, out);
}

void Tracelle::answer_current(Output& out) {
    // The index counts refused requests too, whereas current_answers_ moves only on an answer, so
    // a refusal does not skip a frequency of the log sequence.
    if (heard) heard({TracelleReply::current, -1, current_requests_});
    ++current_requests_;
    if (settings_.refuse_current == TracelleSettings::always ||
        refused_current_ < settings_.refuse_current) {
        ++refused_current_;
        return refuse(out, delay(TracelleReply::current));
    }
    const std::uint64_t hz = current_frequency();
    ++current_answers_;
    send({read_frequency_command}, frequency_bytes(hz), TracelleReply::current, out);
}

std::uint64_t Tracelle::current_frequency() {
    const auto& sequence = settings_.log_sequence;
    if (!sequence.empty() && settings_.log_cycle > 0) {
        // With three frequencies and log_cycle 2, answers 0 and 1 take the first, 2 and 3 the
        // second, 4 and 5 the third, and answer 6 starts over.
        const auto place = current_answers_ / settings_.log_cycle;
        return sequence[static_cast<std::size_t>(place % static_cast<long>(sequence.size()))];
    }
    if (!sequence.empty()) {
        // Once the sequence is used up, the index stays on its last entry.
        const auto last = static_cast<long>(sequence.size()) - 1;
        return sequence[static_cast<std::size_t>(std::min(current_answers_, last))];
    }
    // A new channel every dwell time, picked by a small hash of the time slot.
    auto slot = static_cast<std::uint64_t>((pc::monotonic_now() - start_) / dwell);
    // The product is 64 bits wide. Slot 0 gives channel 0 (145.5 MHz); slot 1 gives 20737779,
    // which modulo 6 is 3 (118.1 MHz).
    slot = (slot * 2654435761u) >> 7;
    return channels[slot % channels.size()];
}

// Whether this reply of the given kind carries a bad digit, under the fault's count.
bool Tracelle::spoil(TracelleReply kind) {
    const auto k = static_cast<std::size_t>(kind);
    // A limit of 2 spoils the first two replies of this kind and leaves the rest intact; 0 spoils
    // none.
    const int limit = settings_.bad_digits[k];
    if (limit == TracelleSettings::always) return true;
    if (spoiled_[k] >= limit) return false;
    ++spoiled_[k];
    return true;
}

void Tracelle::send(std::initializer_list<std::uint8_t> head, std::span<const std::uint8_t> data,
                    TracelleReply kind, Output& out) {
    std::vector<std::uint8_t> frame{preamble, preamble, controller, bus_address};
    frame.insert(frame.end(), head);
    frame.insert(frame.end(), data.begin(), data.end());
    // Must happen before the end byte is added, while the last data byte is still at the back: 45
    // becomes 4A.
    if (spoil(kind)) {
        // The last packed-decimal byte gets a low digit of 10.
        auto& byte = frame.back();
        byte = static_cast<std::uint8_t>((byte & 0xF0) | 0x0A);
    }
    frame.push_back(end_of_frame);
    emit(frame, delay(kind), out);
}

// Callers that know the kind of request pass its delay; for an unknown or malformed one the
// refusal leaves without delay.
void Tracelle::refuse(Output& out, std::uint32_t delay_reads) {
    const std::array<std::uint8_t, 6> ng{preamble,    preamble, controller,
                                         bus_address, ng_code,  end_of_frame};
    emit(ng, delay_reads, out);
}

// A reply goes out after the recorder's delay, its bytes back to back.
void Tracelle::emit(std::span<const std::uint8_t> frame, std::uint32_t delay_reads,
                    Output& out) const {
    for (std::uint8_t byte : frame) {
        out.send(byte, delay_reads);
        delay_reads = 0;
    }
}

}  // namespace instruments
