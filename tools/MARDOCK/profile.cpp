// MARDOCK: the Mardock's frequency download tool, at a chosen data rate and address B0..BF.
#include "tools/MARDOCK/profile.hpp"

#include <array>

#include "shell/shell.hpp"
#include "tools/MARDOCK/actions.hpp"

namespace mardock {

namespace {

using halvern::centred;
using halvern::Panel;
using halvern::Text;
using halvern::Value;

constexpr std::array title_lines{
    Text{centred, 6, "Frequency Data Download Software"},
    Text{centred, 8, "Version 1.0"},
};
constexpr std::array<std::string_view, 2> notice{"Copyright (c) HALVERN, Inc.",
                                                 "All rights reserved."};
constexpr std::array menu{
    halvern::MenuEntry{"<1>  Select Serial Port", halvern::select_port},
    halvern::MenuEntry{"<2>  Select Data Rate", halvern::select_rate},
    halvern::MenuEntry{"<3>  Select TL-3 Address", halvern::select_address},
    halvern::MenuEntry{"<4>  Select Output Filename", halvern::select_filename},
    halvern::MenuEntry{"<5>  Download Frequency Data", download_data},
    halvern::MenuEntry{"<6>  Exit to DOS", halvern::exit_to_DOS, true},
};
constexpr std::array panels{
    Panel{1, 15, "Serial Port", 3, Value::port, 6},
    Panel{17, 35, "Data Rate (bps)", 3, Value::rate, 8},
    Panel{37, 52, "TL-3 Address", 3, Value::address, 8},
    Panel{54, 80, "Output Data Filename", 4, Value::filename, 2},
};
constexpr std::array actions{
    halvern::CommandAction{.name = "download",
                           .argument = {},
                           .help = "the unit's memories, from 0000 up, into the output file",
                           .work = download,
                           .doing = "downloading from",
                           .record = "memory",
                           .records = "memories"},
};
constexpr std::array options{halvern::Setting::rate, halvern::Setting::address,
                             halvern::Setting::port, halvern::Setting::output};
constexpr std::array communication_error_lines{
    Text{centred, 5, "Unable to communicate."},
    Text{centred, 7, "Check serial port, data rate,"},
    Text{centred, 8, "TL-3 address, and cable."},
    Text{centred, 10, "Mardock(tm) interface must"},
    Text{centred, 11, "be set for TL-3 COMMAND."},
};

}  // namespace

// External, despite constexpr, through the extern declaration in profile.hpp; the profile below
// keeps its address.
constexpr halvern::Variant variant{
    .frame = halvern::Frame::binary,
    .fixed_divisor = 0,
    .poll_limit = 500'000,
    .esc_cancel = false,
    .echo_check = false,
    .attempts = 10,
};

constexpr halvern::Profile profile{
    .program = "MARDOCK",
    .purpose = "Downloads a Mardock frequency data unit's memories.",
    .product = "Mardock(tm)",
    .title_lines = title_lines,
    .notice = notice,
    .header = "Mardock(tm) Frequency Data Download Software, Ver 1.0",
    .footer = {},
    .menu_row = 7,
    .menu = menu,
    .panels = panels,
    .communication_error_lines = communication_error_lines,
    .communication_error_beeps = true,
    .complete_title = {centred, 2, " DOWNLOAD FREQUENCY DATA "},
    .filename_prompt = "Press <RETURN> when complete...",
    .address_title = " SELECT TL-3 ADDRESS ",
    .address_base = 0xB0,
    .defaults = {.rate = 0, .address = 0xB0, .filename = "FREQ.DAT"},
    .variant = &variant,
    .actions = actions,
    .options = options,
};

}  // namespace mardock
