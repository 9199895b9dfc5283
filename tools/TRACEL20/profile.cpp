// TRACEL20: the Tracelle's download and logging tool, at a fixed 9600 bps and address 9E.
#include "tools/TRACEL20/profile.hpp"

#include <array>

#include "shell/shell.hpp"
#include "tools/TRACEL20/actions.hpp"

namespace tracel20 {

namespace {

using halvern::centred;
using halvern::Panel;
using halvern::Text;
using halvern::Value;

// Read twice, by the data rate panel and by fixed_divisor_of() for `variant`, so a changed rate
// reaches the screen and the port together.
constexpr std::string_view fixed_rate = "9600";

constexpr std::array title_lines{
    Text{centred, 5, "Frequency Data Download"},
    Text{centred, 6, "& Logging Software"},
    Text{centred, 8, "Version 2.0"},
};
constexpr std::array<std::string_view, 2> notice{"Copyright (c) HALVERN, Inc.",
                                                 "All rights reserved."};
// Keys 3 and 4 start the functions that draw on the screen and show the ending; the command line's
// actions below bypass them.
constexpr std::array menu{
    halvern::MenuEntry{"<1>  Select Serial Port", halvern::select_port},
    halvern::MenuEntry{"<2>  Select Output Filename", halvern::select_filename},
    halvern::MenuEntry{"<3>  Download Frequency Memories", download_data},
    halvern::MenuEntry{"<4>  Log Detected Frequencies", log_data},
    halvern::MenuEntry{"<5>  Exit to DOS", halvern::exit_to_DOS, true},
};
// The address shown is a text of its own: a change of "9E" has to be made in `.address_base` and
// `.defaults` of the profile as well. The panels cover columns 1 to 80 with one free column
// between neighbours.
constexpr std::array panels{
    Panel{1, 15, "Serial Port", 3, Value::port, 6},
    Panel{17, 35, "Data Rate (bps)", 3, Value::fixed, 8, fixed_rate},
    Panel{37, 52, "TL-3 Address", 3, Value::fixed, 8, "9E"},
    Panel{54, 80, "Output Data Filename", 4, Value::filename, 2},
};
// The command line's log runs log_unattended() where the menu's key 4 runs log(): log() ends when
// a request stays unanswered, while log_unattended() waits and asks again. It has no last record
// to stop at, hence `.until_stopped`, which the download leaves at its default.
constexpr std::array actions{
    halvern::CommandAction{.name = "download",
                           .argument = {},
                           .help = "the recorder's memories, from 0000 up, into the output file",
                           .work = download,
                           .doing = "downloading from",
                           .record = "memory",
                           .records = "memories"},
    halvern::CommandAction{.name = "log",
                           .argument = {},
                           .help = "logs each newly detected frequency into the output file and\n"
                                   "                    on stdout, until SIGINT or SIGTERM",
                           .work = log_unattended,
                           .doing = "logging from",
                           .record = "frequency",
                           .records = "frequencies",
                           .until_stopped = true},
};
// Rate and address are fixed for this tool, so only the port and the output file are offered as
// settings.
constexpr std::array options{halvern::Setting::port, halvern::Setting::output};
constexpr std::array communication_error_lines{
    Text{centred, 5, "Unable to communicate."},
    Text{centred, 7, "Check serial port and cable."},
    Text{centred, 9, "Tracelle(tm) interface must"},
    Text{centred, 10, "be set for TL-3 COMMAND."},
};

}  // namespace

// `.esc_cancel` has to stay true for the menu's logging: its loop has no end of its own, and a
// cancelled request is how ESC gets out of it quietly. The header's `extern` gives the constant
// external linkage.
constexpr halvern::Variant variant{
    .frame = halvern::Frame::binary,
    .fixed_divisor = halvern::fixed_divisor_of(fixed_rate),
    .poll_limit = 30'000,
    .esc_cancel = true,
    .echo_check = false,
    .attempts = 10,
};

// The footer's promise about ESC holds only together with `.esc_cancel` in the variant. The
// profile keeps a pointer to `variant`, which lives as long as the program.
constexpr halvern::Profile profile{
    .program = "TRACEL20",
    .purpose = "Downloads a Tracelle frequency recorder's memories and logs what it detects.",
    .product = "Tracelle(tm)",
    .title_lines = title_lines,
    .notice = notice,
    .header = "Tracelle(tm) Frequency Data Download & Logging Software, Ver 2.0",
    .footer = "<ESC> = suspend logging, and return to main menu",
    .menu_row = 8,
    .menu = menu,
    .panels = panels,
    .communication_error_lines = communication_error_lines,
    .communication_error_beeps = true,
    .complete_title = {centred, 2, " DOWNLOAD FREQUENCY DATA "},
    .filename_prompt = "Press <ENTER> when complete...",
    .address_title = {},
    .address_base = 0x9E,
    .defaults = {.address = 0x9E, .filename = "FREQ.DAT"},
    .variant = &variant,
    .actions = actions,
    .options = options,
};

}  // namespace tracel20
