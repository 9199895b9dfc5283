/*
 * Models the board one byte at a time: a byte from the PC is echoed first, then collected into a
 * frame, and a finished frame for the board's address is dispatched on its command byte. The
 * handlers read the request from the frame reader, which keeps it until the next byte is fed, and
 * answer through one shared framing routine. Set requests are checked in full before the
 * receiver's state changes, so a refused one leaves the tuning as it was.
 */
#include "instruments/kestrine.hpp"

#include <cstdio>
#include <utility>
#include <vector>

namespace instruments {

namespace {

constexpr std::uint64_t mhz = 1'000'000;
using halvern::remote_control_sub;

}  // namespace

bool receiver_takes_frequency(std::uint64_t hz) {
    // Both bands include their lower edge and exclude their upper one: 25 MHz is taken, 520 MHz is
    // not.
    return (hz >= 25 * mhz && hz < 520 * mhz) || (hz >= 760 * mhz && hz < 1300 * mhz);
}

bool receiver_takes_mode(std::uint8_t mode) {
    return mode == civ_mode::am || mode == civ_mode::fm || mode == civ_mode::wfm;
}

bool receiver_takes_filter(std::uint8_t filter) {
    return filter >= 1 && filter <= 3;
}

std::string_view mode_name(std::uint8_t mode) {
    switch (mode) {
        case civ_mode::am:
            return "AM";
        case civ_mode::fm:
            return "NFM";
        case civ_mode::wfm:
            return "WFM";
        default:
            return "?";
    }
}

std::string receiver_status(const Receiver& receiver) {
    char text[64];
    // The fraction is padded to six digits: 162050000 Hz splits into 162 and 50000 and must print
    // as 162.050000, not 162.50000. The name is copied into a string because %s needs a
    // terminating null, which a string_view does not promise.
    std::snprintf(text, sizeof text, "receiver: %s %llu.%06llu MHz",
                  std::string(mode_name(receiver.mode)).c_str(),
                  static_cast<unsigned long long>(receiver.frequency_hz / mhz),
                  static_cast<unsigned long long>(receiver.frequency_hz % mhz));
    return text;
}

// receiver_ copies from the member, not from the moved-from parameter; this relies on settings_
// being declared first.
Kestrine::Kestrine(KestrineSettings settings)
    : settings_(std::move(settings)), receiver_(settings_.receiver) {}

void Kestrine::line_changed(const pc::LineParams& params) {
    hears_ = params.bits_per_second == settings_.bits_per_second && params.data_bits == 8 &&
             params.parity == 'N';
}

void Kestrine::receive(std::uint8_t byte, Output& out) {
    // The bus carries the PC's own bytes back to it, whoever they are for.
    switch (settings_.echo) {
        case Echo::bus:
            // Sent before the byte reaches the reader, so that the echo of a frame's last byte
            // precedes the reply.
            out.send(byte);
            break;
        case Echo::wrong:
            out.send(static_cast<std::uint8_t>(byte ^ 0x01));
            break;
        case Echo::none:
            break;
    }
    if (!hears_) return;  // at another rate the board sees only garbage
    // The reader gets every byte heard, also of frames for other addresses; the address is
    // compared only once a frame is complete.
    if (reader_.feed(byte) && reader_.destination() == settings_.address) answer(out);
}

void Kestrine::answer(Output& out) {
    // Counted before the dispatch, so refused requests count too.
    ++answered_;
    const auto data = reader_.data();
    switch (reader_.command()) {
        case extended_command:
            board_command(data, out);
            break;
        case read_frequency_command:
            data.empty() ? report_frequency(out) : refuse(out);
            break;
        case read_mode_command:
            data.empty() ? report_mode(out) : refuse(out);
            break;
        case set_frequency_command:
            set_frequency(data, out);
            break;
        case set_mode_command:
            set_mode(data, out);
            break;
        // A frame without a command byte also ends here, since command() then returns its FD.
        default:
            refuse(out);
            break;
    }
}

void Kestrine::report_frequency(Output& out) {
    const auto f = frequency_bytes(receiver_.frequency_hz);
    // For 98500000 Hz the five bytes are 00 00 50 98 00.
    reply(std::array{read_frequency_command, f[0], f[1], f[2], f[3], f[4]}, out);
}

void Kestrine::report_mode(Output& out) {
    reply(std::array{read_mode_command, receiver_.mode, receiver_.filter}, out);
}

void Kestrine::board_command(std::span<const std::uint8_t> data, Output& out) {
    if (data.size() == 1 && data[0] == identification_sub) {
        std::vector<std::uint8_t> body{extended_command, identification_sub};
        body.insert(body.end(), settings_.identity.begin(), settings_.identity.end());
        body.insert(body.end(), settings_.identity_digits.begin(), settings_.identity_digits.end());
        reply(body, out);
    } else if (data.size() == 1 && data[0] == remote_control_sub) {
        reply(std::array{ok_code}, out);
    } else {
        refuse(out);
    }
}

void Kestrine::set_frequency(std::span<const std::uint8_t> data, Output& out) {
    const auto hz = frequency_from_bytes(data);
    // A wrong length or a non-decimal digit gives no value, so hz is tested before it is
    // dereferenced.
    if (settings_.refuse_frequency || !hz || !receiver_takes_frequency(*hz)) {
        refuse(out);
        return;
    }
    receiver_.frequency_hz = *hz;
    accepted(out);
}

void Kestrine::set_mode(std::span<const std::uint8_t> data, Output& out) {
    // The size test comes first and guards both index accesses.
    const bool fits = (data.size() == 1 || data.size() == 2) && receiver_takes_mode(data[0]) &&
                      (data.size() == 1 || receiver_takes_filter(data[1]));
    if (settings_.refuse_mode || !fits) {
        refuse(out);
        return;
    }
    receiver_.mode = data[0];
    receiver_.filter = data.size() == 2 ? data[1] : 1;  // without a filter: the mode's default
    accepted(out);
}

void Kestrine::refuse(Output& out) {
    reply(std::array{ng_code}, out);
}

void Kestrine::accepted(Output& out) {
    reply(std::array{ok_code}, out);
    // The listener runs after the new state is stored and the OK is sent.
    if (listener_) listener_(receiver_);
}

// FE FE, the frame's source, the board's address, the body, FD.
void Kestrine::reply(std::span<const std::uint8_t> body, Output& out) {
    out.send(preamble);
    out.send(preamble);
    out.send(reader_.source());
    out.send(settings_.address);
    for (const std::uint8_t byte : body) out.send(byte);
    out.send(end_of_frame);
}

}  // namespace instruments
