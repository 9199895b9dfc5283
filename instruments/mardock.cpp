/*
 * Bytes are dropped until line_changed has seen matching line settings; after that each one goes
 * to the frame reader, and when the reader reports a frame, it is answered within the same receive
 * call. A request passes from answer to identify, memory or refuse, which build a frame in a fixed
 * array and hand it to reply, the one place that sends. Configured refusals act before the memory
 * table is read, bad digits just before the terminator is added.
 */
#include "instruments/mardock.hpp"

#include <utility>

namespace instruments {

namespace {

constexpr halvern::MemorySubs memory_subs = halvern::mardock_memory;

}  // namespace

Mardock::Mardock(MardockSettings settings) : settings_(std::move(settings)) {}

void Mardock::line_changed(const pc::LineParams& params) {
    // At any other speed or format the unit's receiver sees only framing errors.
    hears_ = params.bits_per_second == settings_.bits_per_second && params.data_bits == 8 &&
             params.parity == 'N';
    // A fresh reader forgets a half-received frame, so bytes from before the change cannot join
    // those after it.
    reader_ = FrameReader{};
}

void Mardock::receive(std::uint8_t byte, Output& out) {
    if (!hears_) return;
    if (reader_.feed(byte)) answer(out);
}

void Mardock::answer(Output& out) {
    if (reader_.destination() != settings_.address || reader_.source() != controller) return;
    // Counted before the request is judged, so refusals count too, while frames for other
    // addresses do not.
    ++answered_;
    const auto data = reader_.data();
    if (reader_.command() != extended_command || data.empty()) return refuse(out);
    if (data[0] == identification_sub && data.size() == 1) return identify(out);
    const bool memory_request = data[0] == memory_subs.frequency || data[0] == memory_subs.count;
    if (!memory_request || data.size() != 3 || !is_packed(data[1]) || !is_packed(data[2])) {
        return refuse(out);
    }
    const auto kind =
        data[0] == memory_subs.frequency ? MardockReply::frequency : MardockReply::count;
    memory(kind, data[1], data[2], out);
}

void Mardock::identify(Output& out) {
    std::array<std::uint8_t, 32> bytes{};
    std::size_t n = 0;
    for (std::uint8_t b : {preamble, preamble, controller, settings_.address, extended_command,
                           identification_sub}) {
        bytes[n++] = b;
    }
    for (char c : settings_.identity) {
        // The cap at 24 leaves room in the 32 bytes for three digit bytes and the terminator; a
        // longer identity is cut short.
        if (n < 24) bytes[n++] = static_cast<std::uint8_t>(c);
    }
    const std::size_t digits = n;
    for (int i = 0; i < settings_.identity_digit_bytes && i < 3; ++i) {
        bytes[n++] = settings_.identity_digits[static_cast<std::size_t>(i)];
    }
    // With no digit bytes there is nothing to spoil, and the fault's count is not used up.
    if (n > digits) spoil(MardockReply::identity, 0, bytes[digits]);
    bytes[n++] = end_of_frame;
    reply(bytes.data(), n, out);
}

void Mardock::memory(MardockReply kind, std::uint8_t high, std::uint8_t low, Output& out) {
    // Packed bytes 0x12 and 0x34 give 12 * 100 + 34 = memory 1234.
    const auto number = static_cast<std::uint16_t>(decimal(high) * 100 + decimal(low));
    if (settings_.refuse_at == number || (number == 0 && settings_.refuse_zero == kind)) {
        return refuse(out);
    }
    const MardockMemory stored =
        number < settings_.memories.size() ? settings_.memories[number] : MardockMemory{};
    const std::uint8_t code =
        kind == MardockReply::frequency ? memory_subs.frequency : memory_subs.count;
    std::array<std::uint8_t, 12> bytes{preamble,          preamble,         controller,
                                       settings_.address, extended_command, code};
    std::size_t n = 6;
    if (kind == MardockReply::frequency) {
        for (const std::uint8_t b : frequency_bytes(stored.frequency_hz)) bytes[n++] = b;
    } else {
        bytes[n++] = packed_pair(stored.count / 10'000);
        bytes[n++] = packed_pair(stored.count / 100);
        bytes[n++] = packed_pair(stored.count);
    }
    // Index 6 is the first data byte, right behind the six header bytes.
    spoil(kind, number, bytes[6]);
    bytes[n++] = end_of_frame;
    reply(bytes.data(), n, out);
}

void Mardock::refuse(Output& out) {
    const std::array<std::uint8_t, 6> bytes{preamble,          preamble, controller,
                                            settings_.address, ng_code,  end_of_frame};
    reply(bytes.data(), bytes.size(), out);
}

void Mardock::reply(const std::uint8_t* bytes, std::size_t length, Output& out) {
    for (std::size_t i = 0; i < length; ++i) {
        out.send(bytes[i], i == 0 ? settings_.reply_delay : 0);
    }
}

void Mardock::spoil(MardockReply kind, std::uint16_t memory_number, std::uint8_t& byte) {
    const auto k = static_cast<std::size_t>(kind);
    const BadDigits& fault = settings_.bad_digits[k];
    if (!fault.active || memory_number < fault.from_memory || spoiled_[k] >= fault.times) return;
    ++spoiled_[k];
    // Only the low digit changes: 0x47 becomes 0x4A, and A is no decimal digit.
    byte = static_cast<std::uint8_t>((byte & 0xF0) | 0x0A);
}

}  // namespace instruments
