// The Rivelon memory sweeper: ten banks of up to 100 memories and a log of up to 1919 entries,
// read over its ASCII remote-control protocol at 19,200 bps. Every command and reply ends with
// CR.
//
// Interface summary:
//   RivelonStamp, RivelonFix   a time and date (the weekday follows from the date) and a position
//   RivelonMemory              one used memory of a bank
//   RivelonLogEntry            one used entry of the log
//   RivelonContent             identity letters and digits, the banks, the log;
//                              generated(used, log, seed) fills them with realistic values
//   RivelonFault               a fault of the instrument's own replies, aimed at some replies
//   Rivelon                    the model. It answers
//                                ID?        IDRVNdddddd
//                                MFbbmmm?   MFdddd.dddddd        LFnnnnn?   LFdddd.dddddd
//                                MHbbmmm?   MHddddd
//                                MSbbmmm?   MSdd                 LSnnnnn?   LSdd
//                                MLbbmmm?   MLd
//                                MTbbmmm?   MThh:mm:ss,w,MM-DD-YYYY
//                                                                LTnnnnn?   (as MT)
//                                MCbbmmm?   MCdd:mm.hhN,ddd:mm.hhE
//                                                                LCnnnnn?   (as MC)
//                              for banks 00-09, memories 000-099 and log entries 00000-01918. A
//                              memory or log entry past the used ones answers with zeros (an
//                              empty frequency 0000.000000). Anything else it ignores, as it
//                              ignores everything sent at a rate other than 19,200 bps.
//   rivelon_reply(content, line)  the reply to one command line (without its CR), "" for none
//   weekday(day, month, year)     0 Sunday .. 6 Saturday, the digit the instrument sends
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/instrument.hpp"

namespace instruments {

constexpr std::size_t rivelon_banks = 10;
constexpr std::size_t rivelon_bank_size = 100;
constexpr std::size_t rivelon_log_size = 1919;
constexpr std::uint32_t rivelon_bits_per_second = 19'200;

struct RivelonStamp {
    std::uint8_t hour = 0, minute = 0, second = 0;
    std::uint8_t day = 1, month = 1;
    std::uint16_t year = 2000;
    friend bool operator==(const RivelonStamp&, const RivelonStamp&) = default;
};

struct RivelonFix {
    std::uint8_t latitude = 0, latitude_minutes = 0, latitude_hundredths = 0;  // 0..89
    char north_south = 'N';
    std::uint16_t longitude = 0;  // 0..179
    std::uint8_t longitude_minutes = 0, longitude_hundredths = 0;
    char east_west = 'E';
    friend bool operator==(const RivelonFix&, const RivelonFix&) = default;
};

struct RivelonMemory {
    std::uint64_t frequency_hz = 0;  // ten digits, 0000.000000 MHz (empty) .. 9999.999999
    std::uint32_t hits = 0;          // MH, five digits: how often the sweep stopped there
    std::uint8_t strength = 0;       // MS, two digits: the strongest signal seen
    std::uint8_t level = 0;          // ML, one digit: the squelch level it was found at
    RivelonStamp found;              // MT
    RivelonFix where;                // MC
    friend bool operator==(const RivelonMemory&, const RivelonMemory&) = default;
};

struct RivelonLogEntry {
    std::uint64_t frequency_hz = 0;  // LF
    std::uint8_t strength = 0;       // LS
    RivelonStamp when;               // LT
    RivelonFix where;                // LC
    friend bool operator==(const RivelonLogEntry&, const RivelonLogEntry&) = default;
};

struct RivelonContent {
    std::string identity = "RVN";            // the three letters of the identification reply
    std::string identity_digits = "204117";  // its six digits
    std::array<std::vector<RivelonMemory>, rivelon_banks> banks;  // at most 100 each
    std::vector<RivelonLogEntry> log;                             // at most 1919

    // Realistic content: `used[b]` memories in bank b, `log_entries` log entries, the same
    // values for the same seed.
    static RivelonContent generated(const std::array<std::size_t, rivelon_banks>& used,
                                    std::size_t log_entries, std::uint32_t seed);
};

struct RivelonFault {
    enum class Kind : std::uint8_t {
        short_reply,  // the character before CR left out
        long_reply,   // one digit more before CR
        space,        // a space in the first digit place
        lower_case,   // letters behind the query code in lower case (n s e w, or "rvn")
        identity,     // the identification reply with the letters "RVM"
        delay,        // the reply starts after delay_reads further status reads
        silent,       // no reply at all
        text,         // `text` instead of the reply (a CR is not added)
    };
    Kind kind;
    std::string target = {};        // "" every reply; "ID"; a code ("MF"); a code and number
                                    // ("MH03005"): the replies to the commands it starts
    std::uint32_t times = 0;        // how many of those replies it spoils; 0 all of them
    std::uint32_t delay_reads = 0;  // Kind::delay
    std::string text = {};          // Kind::text
};

std::uint8_t weekday(unsigned day, unsigned month, unsigned year);

std::string rivelon_reply(const RivelonContent& content, std::string_view line);

class Rivelon final : public Instrument {
  public:
    explicit Rivelon(RivelonContent content, std::vector<RivelonFault> faults = {});

    std::string_view name() const override { return "rivelon"; }
    void line_changed(const pc::LineParams& params) override;
    void receive(std::uint8_t byte, Output& out) override;

    const RivelonContent& content() const { return content_; }
    // Command lines heard and understood, and replies spoiled, so far.
    std::uint64_t commands() const { return commands_; }
    std::uint64_t spoiled() const { return spoiled_; }

  private:
    void answer(Output& out);
    std::string spoil(std::string reply, std::uint32_t& delay);

    RivelonContent content_;
    std::vector<RivelonFault> faults_;
    std::vector<std::uint32_t> spoiled_by_;  // per fault
    std::string line_;
    bool overlong_ = false;  // the line under way has outgrown any command; dropped at its CR
    bool wrong_rate_ = false;
    std::uint64_t commands_ = 0;
    std::uint64_t spoiled_ = 0;
};

}  // namespace instruments
