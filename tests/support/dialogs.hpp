// Which message dialog a screen shows, read from its texts at their places in the dialog box.
#pragma once

#include <cstdint>

#include "platform/console/screen.hpp"

namespace harness {

enum class Dialog : std::uint8_t { none, complete, communication_error, file_error };

inline const char* dialog_name(Dialog dialog) {
    switch (dialog) {
        case Dialog::none:
            return "no dialog";
        case Dialog::complete:
            return "Download complete!";
        case Dialog::communication_error:
            return "COMMUNICATION ERROR";
        case Dialog::file_error:
            return "FILE ERROR";
    }
    return "?";
}

// The dialog box stands at screen columns 21-60, rows 7-19; titles on its row 2.
inline Dialog dialog_on(const pc::Screen& s) {
    if (s.text(32, 13, 18) == "Download complete!") return Dialog::complete;
    if (s.text(30, 8, 21) == " COMMUNICATION ERROR ") return Dialog::communication_error;
    if (s.text(35, 8, 12) == " FILE ERROR ") return Dialog::file_error;
    return Dialog::none;
}

}  // namespace harness
