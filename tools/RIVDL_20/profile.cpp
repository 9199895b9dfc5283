// RIVDL_20: the Rivelon's memory download tool, ASCII lines at a fixed 19,200 bps.
#include "tools/RIVDL_20/profile.hpp"

#include <array>

#include "shell/shell.hpp"
#include "tools/RIVDL_20/actions.hpp"

namespace rivdl_20 {

namespace {

using halvern::centred;
using halvern::Panel;
using halvern::Text;
using halvern::Value;

// Both the panel's text and the divisor in `variant` come from this one string, so the rate shown
// is the rate used.
constexpr std::string_view fixed_rate = "19,200";

// Three of this tool's texts stand one column left of centre.
constexpr std::array title_lines{
    Text{8, 6, "Memory Download Software"},
    Text{centred, 8, "Version 2.0"},
};
constexpr std::array<std::string_view, 2> notice{"Copyright (c) HALVERN, Inc.",
                                                 "All rights reserved."};
// The key numbers are part of the texts, so an entry added or moved has to be renumbered by hand.
constexpr std::array menu{
    halvern::MenuEntry{"<1>  Select Serial Port", halvern::select_port},
    halvern::MenuEntry{"<2>  Select Output Filename", halvern::select_filename},
    halvern::MenuEntry{"<3>  Download Memory Data", download_data},
    halvern::MenuEntry{"<4>  Exit to DOS", halvern::exit_to_DOS, true},
};
// The first two numbers of each panel are its outer columns: 1 to 15, 17 to 35 and 37 to 80, with
// columns 16 and 36 left free between them.
constexpr std::array panels{
    Panel{1, 15, "Serial Port:", 2, Value::port, 2},
    Panel{17, 35, "Data Rate (bps):", 2, Value::fixed, 2, fixed_rate},
    Panel{37, 80, "Output Data Filename:", 2, Value::filename, 2},
};
// The blanks after the line break in `.help` belong to the text and set the indent of its second
// line.
constexpr std::array actions{
    halvern::CommandAction{.name = "download",
                           .argument = {},
                           .help = "the used memories of banks 00 to 09, then the log, into the\n"
                                   "                    output file",
                           .work = download,
                           .doing = "downloading from",
                           .record = "record",
                           .records = "records"},
};
constexpr std::array options{halvern::Setting::port, halvern::Setting::output};
// The 26 characters from column 7 end at column 32: of 40 columns, that leaves 6 before and 8
// after, where centring would leave 7 on each side.
constexpr std::array communication_error_lines{
    Text{centred, 5, "Unable to communicate."},
    Text{centred, 7, "Check serial port and cable."},
    Text{7, 10, "Rivelon(tm) INTERFACE TYPE"},
    Text{centred, 11, "must be set for REMOTE CONTROL."},
};

}  // namespace

// The header's `extern` declaration gives this constant external linkage; without that include, a
// namespace-scope constexpr would be local to this file and other files could not link to it.
constexpr halvern::Variant variant{
    .frame = halvern::Frame::ascii,
    .fixed_divisor = halvern::fixed_divisor_of(fixed_rate),
    .poll_limit = 500'000,
    .esc_cancel = false,
    .echo_check = false,
    .attempts = 10,
};

// Designated initializers have to keep the order in which halvern::Profile declares its members.
// The address fields stay empty and 0 because this tool has no address panel or setting.
constexpr halvern::Profile profile{
    .program = "RIVDL_20",
    .purpose = "Downloads a Rivelon memory sweeper's memory banks and log.",
    .product = "Rivelon(tm)",
    .title_lines = title_lines,
    .notice = notice,
    .header = "Rivelon(tm) Memory Download Software, Ver 2.0",
    .footer = {},
    .menu_row = 7,
    .menu = menu,
    .panels = panels,
    .communication_error_lines = communication_error_lines,
    .communication_error_beeps = true,
    .complete_title = {9, 2, " DOWNLOAD MEMORY DATA "},
    .filename_prompt = "Press <RETURN> when complete...",
    .address_title = {},
    .address_base = 0,
    .defaults = {.filename = "MEMORY.TXT"},
    .variant = &variant,
    .actions = actions,
    .options = options,
};

}  // namespace rivdl_20
