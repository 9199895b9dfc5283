// The Telnet decoder against arbitrary server streams: the data bytes, negotiations and
// subnegotiations are exactly what a reference walk of the whole stream finds, no
// subnegotiation kept is longer than the fixed limit, and every answer to a negotiation is one
// command that never takes an option we refuse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/network/telnet_codec.hpp"

namespace {

using namespace pc::telnet;

// Feeds an arbitrary byte stream to the decoder one byte at a time, then parses the same bytes
// again by index and compares the two results. Both sides fill a Walk: data bytes in one list,
// negotiations and subnegotiations in the other, in order of arrival, so the order of data
// relative to events is not compared. Each negotiation also goes to one options object that lives
// for the whole run, and its answer is checked at once. A mismatch aborts the process.
struct Event {
    std::uint8_t kind;  // 'n' negotiation, 's' subnegotiation
    std::uint8_t verb;
    std::uint8_t option;
    std::vector<std::uint8_t> payload;
    bool operator==(const Event&) const = default;
};

struct Walk {
    std::vector<std::uint8_t> data;
    std::vector<Event> events;
};

// The whole stream at once, by index: a different shape from the decoder's byte machine.
Walk reference(const std::uint8_t* in, std::size_t n) {
    Walk w;
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = in[i++];
        if (b != IAC) {
            w.data.push_back(b);
            continue;
        }
        // A stream that ends right after an IAC yields nothing for it: there is no command byte to
        // act on.
        if (i >= n) break;
        std::uint8_t c = in[i++];
        // Goes round again only when a subnegotiation is cut short; c then already holds the next
        // command, so none is read. In IAC SB 1 5 IAC WILL 3 the payload 5 is dropped and WILL 3
        // becomes the event.
        for (bool again = true; again;) {
            again = false;
            if (c == IAC) {
                w.data.push_back(IAC);
            } else if (c >= WILL) {
                // IAC was handled above, so c is one of WILL, WONT, DO and DONT here.
                if (i >= n) return w;
                w.events.push_back({'n', c, in[i++], {}});
            } else if (c == SB) {
                if (i >= n) return w;
                const std::uint8_t option = in[i++];
                std::vector<std::uint8_t> payload;
                for (;;) {
                    if (i >= n) return w;
                    const std::uint8_t x = in[i++];
                    if (x != IAC) {
                        payload.push_back(x);
                        continue;
                    }
                    if (i >= n) return w;
                    const std::uint8_t y = in[i++];
                    if (y == IAC) {
                        payload.push_back(IAC);
                        continue;
                    }
                    if (y == SE) {
                        // A payload over the limit is dropped whole, not truncated; one of exactly
                        // the limit is kept. A doubled IAC counts as one byte.
                        if (payload.size() <= pc::max_subnegotiation) {
                            w.events.push_back({'s', 0, option, payload});
                        }
                    } else {
                        c = y;  // cut short: the command after the IAC stands
                        again = true;
                    }
                    break;
                }
            }
        }
    }
    return w;
}

bool taken_by_us(std::uint8_t option) {
    return option == BINARY || option == SUPPRESS_GO_AHEAD || option == COM_PORT_OPTION;
}
// COM_PORT_OPTION is absent here: we may offer it with WILL, but a DO for it aborts the run.
bool taken_from_server(std::uint8_t option) {
    return option == BINARY || option == SUPPRESS_GO_AHEAD;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::TelnetDecoder decoder;
    pc::TelnetOptions options;
    Walk got;
    for (std::size_t i = 0; i < size; ++i) {
        switch (decoder.take(data[i])) {
            case pc::TelnetDecoder::Kind::data:
                got.data.push_back(decoder.data());
                break;
            case pc::TelnetDecoder::Kind::negotiation: {
                got.events.push_back({'n', decoder.verb(), decoder.option(), {}});
                pc::TelnetBytes answer;
                options.answer(decoder.verb(), decoder.option(), answer);
                // No answer at all is allowed. Otherwise it must be IAC, a verb and the option
                // just negotiated; only WILL and DO are limited to certain options.
                if (!answer.empty()) {
                    if (answer.size() != 3 || answer[0] != IAC || answer[2] != decoder.option()) {
                        std::abort();
                    }
                    if (answer[1] == WILL && !taken_by_us(answer[2])) std::abort();
                    if (answer[1] == DO && !taken_from_server(answer[2])) std::abort();
                }
                break;
            }
            case pc::TelnetDecoder::Kind::subnegotiation: {
                const auto sub = decoder.subnegotiation();
                if (sub.size() > pc::max_subnegotiation) std::abort();
                got.events.push_back({'s', 0, decoder.option(), {sub.begin(), sub.end()}});
                break;
            }
            case pc::TelnetDecoder::Kind::nothing:
                break;
        }
    }
    const Walk expected = reference(data, size);
    if (got.data != expected.data || got.events != expected.events) std::abort();
    return 0;
}
