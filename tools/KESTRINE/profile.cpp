// KESTRINE: the receiver test tool behind a Kestrine CI-V board, address 80..8F; every byte
// sent comes back as the bus's echo.
#include "tools/KESTRINE/profile.hpp"

#include <array>

#include "shell/shell.hpp"
#include "tools/KESTRINE/actions.hpp"

namespace kestrine {

namespace {

using halvern::centred;
using halvern::Panel;
using halvern::Text;
using halvern::Value;

constexpr std::array title_lines{
    Text{centred, 6, "CI-V Interface Test Software"},
    Text{centred, 8, "Version 1.0"},
};
constexpr std::array<std::string_view, 1> notice{"Copyright (c) HALVERN, Inc."};
constexpr std::array menu{
    halvern::MenuEntry{"<1>  Select Serial Port", halvern::select_port},
    halvern::MenuEntry{"<2>  Select Data Rate", halvern::select_rate},
    halvern::MenuEntry{"<3>  Select CI-V Address", halvern::select_address},
    halvern::MenuEntry{"<4>  Select Mode", select_mode},
    halvern::MenuEntry{"<5>  Select Frequency", select_frequency},
    halvern::MenuEntry{"<6>  Exit to DOS", halvern::exit_to_DOS, true},
};
constexpr std::array panels{
    Panel{1, 15, "Serial Port", 3, Value::port, 6},
    Panel{17, 35, "Data Rate (bps)", 3, Value::rate, 8},
    Panel{37, 52, "CI-V Address", 3, Value::address, 8},
    Panel{54, 61, "Mode", 3, Value::mode, 3},
    Panel{63, 80, "Frequency (MHz)", 2, Value::frequency, 4},
};
// In the order of the menu's dialogs: with both, the mode is set first.
constexpr std::array actions{
    halvern::CommandAction{.name = "mode",
                           .argument = "AM|NFM|WFM",
                           .help = "sets the receiver's mode, as the mode dialog does",
                           .work = set_mode,
                           .take = take_mode,
                           .allowed = "AM, NFM and WFM",
                           .doing = "setting the receiver through",
                           .summary = receiver_summary,
                           .alone = false},
    halvern::CommandAction{.name = "frequency",
                           .argument = "MHZ",
                           .help =
                               "sets its frequency in MHz, as the frequency dialog takes it\n"
                               "                    (445.0125: 25 to 519.9999 or 760 to 1299.9999, "
                               "on 5 or 12.5 kHz steps)",
                           .work = set_frequency,
                           .take = take_frequency,
                           .allowed = frequency_allowed,
                           .doing = "setting the receiver through",
                           .summary = receiver_summary,
                           .alone = false},
};
constexpr std::array options{halvern::Setting::rate, halvern::Setting::address,
                             halvern::Setting::port};
constexpr std::array communication_error_lines{
    Text{centred, 5, "Unable to communicate."},
    Text{centred, 7, "Check serial port, data rate,"},
    Text{centred, 8, "CI-V address, and cables."},
};

}  // namespace

// A constexpr object is normally private to its file. The extern declaration in profile.hpp,
// included above, makes this one and the profile visible to main.cpp.
constexpr halvern::Variant variant{
    .frame = halvern::Frame::binary,
    .fixed_divisor = 0,
    .poll_limit = 30'000,
    .esc_cancel = false,
    .echo_check = true,
    .attempts = 3,
};

constexpr halvern::Profile profile{
    .program = "KESTRINE",
    .purpose = "Sets a receiver's mode and frequency through a Kestrine CI-V interface board.",
    .product = "Kestrine(tm)",
    .title_lines = title_lines,
    .notice = notice,
    .header = "Kestrine(tm) CI-V Interface Test Software, Ver 1.0",
    .footer = {},
    .menu_row = 7,
    .menu = menu,
    .panels = panels,
    .communication_error_lines = communication_error_lines,
    .communication_error_beeps = false,
    .complete_title = {},
    .filename_prompt = {},
    .address_title = " SELECT CI-V ADDRESS ",
    .address_base = 0x80,
    .defaults = {.rate = 0,
                 .address = 0x80,
                 .filename = {},
                 .mode = 5,
                 .frequency = {0, 1, 6, 2, 5, 5, 0, 0}},
    .variant = &variant,
    .actions = actions,
    .options = options,
};

}  // namespace kestrine
