// Realistic Rivelon content from a seed: memories found on the usual land-mobile, air and
// amateur bands, found one after another over days of sweeping near one place, and a log that
// goes on from there. The same seed gives the same content on every machine (std::mt19937 is
// fully defined, and no library distribution is used).
#include <cstdint>
#include <random>

#include "instruments/rivelon.hpp"

namespace instruments {

namespace {

class Dice {
  public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    // A whole number from lo to hi, both included.
    std::uint64_t pick(std::uint64_t lo, std::uint64_t hi) {
        return lo + engine_() % (hi - lo + 1);
    }

  private:
    std::mt19937 engine_;
};

struct Band {
    std::uint64_t low_hz;
    std::uint64_t step_hz;
    std::uint64_t channels;
};

constexpr std::array<Band, 7> bands{{
    {118'000'000, 25'000, 760},   // air band
    {144'000'000, 5'000, 800},    // 2 m amateur
    {150'800'000, 6'250, 3712},   // VHF land mobile
    {406'100'000, 12'500, 5100},  // UHF land mobile
    {462'550'000, 25'000, 8},     // short-range radio
    {851'006'250, 12'500, 1440},  // trunked systems
    {1'240'000'000, 25'000, 2400},
}};

// Home positions in hundredths of a minute (degrees x 6000), south and west negative.
struct Place {
    std::int32_t latitude;
    std::int32_t longitude;
};
constexpr std::array<Place, 4> places{{
    {47 * 6000 + 3642, -(122 * 6000 + 1976)},    // 47:36.42N 122:19.76W
    {-(33 * 6000 + 5210), 151 * 6000 + 1250},    // 33:52.10S 151:12.50E
    {51 * 6000 + 5526, 4 * 6000 + 2840},         // 51:55.26N 004:28.40E
    {-(34 * 6000 + 3610), -(58 * 6000 + 2280)},  // 34:36.10S 058:22.80W
}};

RivelonFix fix_of(std::int32_t latitude, std::int32_t longitude) {
    const auto lat = static_cast<std::uint32_t>(latitude < 0 ? -latitude : latitude);
    const auto lon = static_cast<std::uint32_t>(longitude < 0 ? -longitude : longitude);
    RivelonFix f;
    f.latitude = static_cast<std::uint8_t>(lat / 6000);
    f.latitude_minutes = static_cast<std::uint8_t>(lat / 100 % 60);
    f.latitude_hundredths = static_cast<std::uint8_t>(lat % 100);
    f.north_south = latitude < 0 ? 'S' : 'N';
    f.longitude = static_cast<std::uint16_t>(lon / 6000);
    f.longitude_minutes = static_cast<std::uint8_t>(lon / 100 % 60);
    f.longitude_hundredths = static_cast<std::uint8_t>(lon % 100);
    f.east_west = longitude < 0 ? 'W' : 'E';
    return f;
}

// Seconds since 2000-01-01 00:00:00 as a calendar stamp (days to civil date, proleptic
// Gregorian).
RivelonStamp stamp_of(std::uint64_t seconds) {
    const std::int64_t days = static_cast<std::int64_t>(seconds / 86'400) + 10'957;  // from 1970
    const std::int64_t z = days + 719'468;
    const std::int64_t era = z / 146'097;
    const std::int64_t doe = z - era * 146'097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    RivelonStamp s;
    s.hour = static_cast<std::uint8_t>(seconds / 3600 % 24);
    s.minute = static_cast<std::uint8_t>(seconds / 60 % 60);
    s.second = static_cast<std::uint8_t>(seconds % 60);
    s.day = static_cast<std::uint8_t>(doy - (153 * mp + 2) / 5 + 1);
    s.month = static_cast<std::uint8_t>(month);
    s.year = static_cast<std::uint16_t>(year);
    return s;
}

class Sweep {
  public:
    explicit Sweep(std::uint32_t seed)
        : dice_(seed),
          place_(places[dice_.pick(0, places.size() - 1)]),
          clock_(dice_.pick(20ull * 365 * 86'400, 25ull * 365 * 86'400)) {}

    std::uint64_t frequency() {
        const Band& band = bands[dice_.pick(0, bands.size() - 1)];
        return band.low_hz + band.step_hz * dice_.pick(0, band.channels - 1);
    }
    std::uint8_t strength() { return static_cast<std::uint8_t>(dice_.pick(3, 99)); }
    std::uint64_t pick(std::uint64_t lo, std::uint64_t hi) { return dice_.pick(lo, hi); }
    RivelonStamp later(std::uint64_t most_seconds) {
        clock_ += dice_.pick(1, most_seconds);
        return stamp_of(clock_);
    }
    // Within about 20 minutes of arc of home.
    RivelonFix nearby() {
        const auto jitter = [this] {
            return static_cast<std::int32_t>(dice_.pick(0, 4000)) - 2000;
        };
        // One draw after the other: the order of a call's arguments is the compiler's choice,
        // and the same seed must give the same content from every build.
        const std::int32_t longitude = place_.longitude + jitter();
        const std::int32_t latitude = place_.latitude + jitter();
        return fix_of(latitude, longitude);
    }

  private:
    Dice dice_;
    Place place_;
    std::uint64_t clock_;
};

}  // namespace

RivelonContent RivelonContent::generated(const std::array<std::size_t, rivelon_banks>& used,
                                         std::size_t log_entries, std::uint32_t seed) {
    RivelonContent content;
    Sweep sweep(seed);
    for (std::size_t b = 0; b < rivelon_banks; ++b) {
        for (std::size_t m = 0; m < std::min(used[b], rivelon_bank_size); ++m) {
            RivelonMemory memory;
            memory.frequency_hz = sweep.frequency();
            memory.hits = static_cast<std::uint32_t>(
                sweep.pick(0, 9) == 0 ? sweep.pick(1000, 99'999) : sweep.pick(1, 400));
            memory.strength = sweep.strength();
            memory.level = static_cast<std::uint8_t>(sweep.pick(0, 9));
            memory.found = sweep.later(6 * 3600);
            memory.where = sweep.nearby();
            content.banks[b].push_back(memory);
        }
    }
    for (std::size_t n = 0; n < std::min(log_entries, rivelon_log_size); ++n) {
        RivelonLogEntry entry;
        entry.frequency_hz = sweep.frequency();
        entry.strength = sweep.strength();
        entry.when = sweep.later(900);
        entry.where = sweep.nearby();
        content.log.push_back(entry);
    }
    return content;
}

}  // namespace instruments
