// Whether a server that ended a connection at once turned us away, and in which words: ser2net
// answers a client it will not serve with a text of its own ("Port already in use") and closes.
// Fed the server's data bytes and the moments; no I/O, no clock.
//
// Interface summary:
//   connected(at)     a connection began at `at`: what was heard before is forgotten
//   heard(byte)       a data byte the server sent (Telnet's commands taken out)
//   served()          the server answered our COM-PORT-OPTION commands: it serves the port
//   possible()        what came since the connection may still be a refusal's text
//   reason(arrived)   when the connection ends, its last data having arrived at `arrived` (none
//                     when unknown): "the server says: TEXT", or empty when it was no refusal
//
// A refusal is printable text (line ends and tabs included) of max_refusal bytes at most,
// arrived within proven_after of the connection (connect_policy.hpp), from a server that
// answered none of our commands; it is told on one line, without the blanks around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/monotonic_clock.hpp"

namespace pc {

// The longest text a server's refusal is taken to be ("Port's device already in use").
constexpr std::size_t max_refusal = 200;

class RefusalText {
  public:
    void connected(Nanoseconds at);
    void heard(std::uint8_t byte);
    void served();
    bool possible() const { return possible_; }
    std::string reason(std::optional<Nanoseconds> arrived) const;

  private:
    Nanoseconds connected_at_ = 0;
    std::string text_;
    bool possible_ = true;
};

}  // namespace pc
