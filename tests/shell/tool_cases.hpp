// What each of the four programs should show, as a person reads it off the screen, and the
// screens built from it. One table row per tool; the shell's tests run over all four.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.hpp"
#include "shell/profile.hpp"
#include "tests/shell/expected_screen.hpp"
#include "tools/KESTRINE/profile.hpp"
#include "tools/MARDOCK/profile.hpp"
#include "tools/RIVDL_20/profile.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace shell_test {

using enum pc::Colour;  // the colour names

// A text at a position of the dialog box (column, row inside the box).
struct BoxText {
    // Both positions count from 1, so column 1, row 1 is the box's top left cell.
    int column;
    int row;
    std::string_view text;
};

// A red panel on rows 24 and 25 of the status bar, caption above value. The edges are screen
// columns and both belong to the panel; the caption and value columns count from 1 at the left
// edge. For {37, 52, "TL-3 Address", 3, 8} the caption starts at screen column 39 and the value at
// 44.
struct PanelCase {
    int left;
    int right;
    std::string_view caption;
    int caption_column;
    int value_column;
};

struct ToolCase {
    // Also serves as the test name suffix through tool_name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    std::string_view name;
    // Not owned: copies of a case share the profile, which must outlive them.
    const halvern::Profile* profile;
    std::vector<BoxText> title;  // yellow on red
    std::string_view header;
    int header_column;
    // Counted from the row below the header bar, so the screen row is one more. With 8, "MAIN
    // MENU:" stands on row 9 and the entries start on row 11. The same offset applies to
    // enter_row.
    int menu_row;
    std::vector<std::string_view> entries;
    int enter_row;  // "ENTER SELECTION:"
    std::vector<PanelCase> panels;
    // One text per panel, in the order of the panels, spelled and padded as on screen: the leading
    // blank of " 162.5500" counts.
    std::vector<std::string> defaults;  // the panels' values at start
    std::vector<int> gaps;              // black columns of the status bar
    std::vector<BoxText> communication_error;
    bool communication_error_beeps;
    BoxText complete_title;            // empty text: the tool downloads nothing
    std::string_view filename_prompt;  // empty: no file-name dialog
    char rate_key;                     // 0 where the tool lacks the dialog
    // As with rate_key, 0 in this field or the next marks a dialog the tool lacks.
    char address_key;
    char filename_key;
    char exit_key;
    std::string_view address_title;
    // The lowest address on offer, equal to the default shown in the address panel where the tool
    // has the dialog; 0 goes with an address_key of 0.
    std::uint8_t address_base;
    // Counts from 0 into panels and defaults. It is tied to the dialog, not just to the panel:
    // TRACEL20 shows a data rate at index 1 but has -1 here, because no key changes it. Check for
    // -1 before passing an index to main_screen_with.
    int rate_panel;  // index of the panel showing the setting, -1 where none
    int address_panel;
    int filename_panel;
    // The same speed as the rate panel's default text, but as a number: "19,200" there is 19200
    // here. The two must be changed together.
    std::uint32_t bits_per_second;  // the line's speed at start
};

// The table is built at the first call and lives until the program ends, so references to its rows
// stay valid. Being an inline function, it gives all test files the same table. The order of rows
// matters: the status bar test takes KESTRINE by index 3.
inline const std::vector<ToolCase>& tools() {
    // Designated initialisers must follow the order of the fields in ToolCase. A field left out
    // becomes zero or empty without an error, which for the panel indexes would mean the first
    // panel instead of none, so -1 has to be written out.
    static const std::vector<ToolCase> table{
        {
            .name = "TRACEL20",
            .profile = &tracel20::profile,
            .title = {{15, 4, "Tracelle(tm)"},
                      {9, 5, "Frequency Data Download"},
                      {12, 6, "& Logging Software"},
                      {15, 8, "Version 2.0"},
                      {7, 10, "Copyright (c) HALVERN, Inc."},
                      {11, 11, "All rights reserved."}},
            .header = "Tracelle(tm) Frequency Data Download & Logging Software, Ver 2.0",
            .header_column = 9,
            .menu_row = 8,
            .entries = {"<1>  Select Serial Port", "<2>  Select Output Filename",
                        "<3>  Download Frequency Memories", "<4>  Log Detected Frequencies",
                        "<5>  Exit to DOS"},
            .enter_row = 16,
            .panels = {{1, 15, "Serial Port", 3, 6},
                       {17, 35, "Data Rate (bps)", 3, 8},
                       {37, 52, "TL-3 Address", 3, 8},
                       {54, 80, "Output Data Filename", 4, 2}},
            .defaults = {"COM1", "9600", "9E", "FREQ.DAT"},
            .gaps = {16, 36, 53},
            .communication_error = {{10, 5, "Unable to communicate."},
                                    {7, 7, "Check serial port and cable."},
                                    {7, 9, "Tracelle(tm) interface must"},
                                    {9, 10, "be set for TL-3 COMMAND."}},
            .communication_error_beeps = true,
            .complete_title = {8, 2, " DOWNLOAD FREQUENCY DATA "},
            .filename_prompt = "Press <ENTER> when complete...",
            .rate_key = 0,
            .address_key = 0,
            .filename_key = '2',
            .exit_key = '5',
            .address_title = {},
            .address_base = 0,
            .rate_panel = -1,
            .address_panel = -1,
            .filename_panel = 3,
            .bits_per_second = 9600,
        },
        {
            .name = "RIVDL_20",
            .profile = &rivdl_20::profile,
            .title = {{15, 4, "Rivelon(tm)"},
                      {8, 6, "Memory Download Software"},
                      {15, 8, "Version 2.0"},
                      {7, 10, "Copyright (c) HALVERN, Inc."},
                      {11, 11, "All rights reserved."}},
            .header = "Rivelon(tm) Memory Download Software, Ver 2.0",
            .header_column = 18,
            .menu_row = 7,
            .entries = {"<1>  Select Serial Port", "<2>  Select Output Filename",
                        "<3>  Download Memory Data", "<4>  Exit to DOS"},
            .enter_row = 14,
            .panels = {{1, 15, "Serial Port:", 2, 2},
                       {17, 35, "Data Rate (bps):", 2, 2},
                       {37, 80, "Output Data Filename:", 2, 2}},
            .defaults = {"COM1", "19,200", "MEMORY.TXT"},
            .gaps = {16, 36},
            .communication_error = {{10, 5, "Unable to communicate."},
                                    {7, 7, "Check serial port and cable."},
                                    {7, 10, "Rivelon(tm) INTERFACE TYPE"},
                                    {5, 11, "must be set for REMOTE CONTROL."}},
            .communication_error_beeps = true,
            .complete_title = {9, 2, " DOWNLOAD MEMORY DATA "},
            .filename_prompt = "Press <RETURN> when complete...",
            .rate_key = 0,
            .address_key = 0,
            .filename_key = '2',
            .exit_key = '4',
            .address_title = {},
            .address_base = 0,
            .rate_panel = -1,
            .address_panel = -1,
            .filename_panel = 2,
            .bits_per_second = 19200,
        },
        {
            .name = "MARDOCK",
            .profile = &mardock::profile,
            .title = {{15, 4, "Mardock(tm)"},
                      {5, 6, "Frequency Data Download Software"},
                      {15, 8, "Version 1.0"},
                      {7, 10, "Copyright (c) HALVERN, Inc."},
                      {11, 11, "All rights reserved."}},
            .header = "Mardock(tm) Frequency Data Download Software, Ver 1.0",
            .header_column = 14,
            .menu_row = 7,
            .entries = {"<1>  Select Serial Port", "<2>  Select Data Rate",
                        "<3>  Select TL-3 Address", "<4>  Select Output Filename",
                        "<5>  Download Frequency Data", "<6>  Exit to DOS"},
            .enter_row = 16,
            .panels = {{1, 15, "Serial Port", 3, 6},
                       {17, 35, "Data Rate (bps)", 3, 8},
                       {37, 52, "TL-3 Address", 3, 8},
                       {54, 80, "Output Data Filename", 4, 2}},
            .defaults = {"COM1", "9600", "B0", "FREQ.DAT"},
            .gaps = {16, 36, 53},
            .communication_error = {{10, 5, "Unable to communicate."},
                                    {6, 7, "Check serial port, data rate,"},
                                    {9, 8, "TL-3 address, and cable."},
                                    {8, 10, "Mardock(tm) interface must"},
                                    {9, 11, "be set for TL-3 COMMAND."}},
            .communication_error_beeps = true,
            .complete_title = {8, 2, " DOWNLOAD FREQUENCY DATA "},
            .filename_prompt = "Press <RETURN> when complete...",
            .rate_key = '2',
            .address_key = '3',
            .filename_key = '4',
            .exit_key = '6',
            .address_title = " SELECT TL-3 ADDRESS ",
            .address_base = 0xB0,
            .rate_panel = 1,
            .address_panel = 2,
            .filename_panel = 3,
            .bits_per_second = 9600,
        },
        {
            .name = "KESTRINE",
            .profile = &kestrine::profile,
            .title = {{15, 4, "Kestrine(tm)"},
                      {7, 6, "CI-V Interface Test Software"},
                      {15, 8, "Version 1.0"},
                      {7, 10, "Copyright (c) HALVERN, Inc."}},
            .header = "Kestrine(tm) CI-V Interface Test Software, Ver 1.0",
            .header_column = 16,
            .menu_row = 7,
            .entries = {"<1>  Select Serial Port", "<2>  Select Data Rate",
                        "<3>  Select CI-V Address", "<4>  Select Mode", "<5>  Select Frequency",
                        "<6>  Exit to DOS"},
            .enter_row = 16,
            .panels = {{1, 15, "Serial Port", 3, 6},
                       {17, 35, "Data Rate (bps)", 3, 8},
                       {37, 52, "CI-V Address", 3, 8},
                       {54, 61, "Mode", 3, 3},
                       {63, 80, "Frequency (MHz)", 2, 4}},
            .defaults = {"COM1", "9600", "80", "NFM", " 162.5500"},
            .gaps = {16, 36, 53, 62},
            .communication_error = {{10, 5, "Unable to communicate."},
                                    {6, 7, "Check serial port, data rate,"},
                                    {8, 8, "CI-V address, and cables."}},
            .communication_error_beeps = false,
            .complete_title = {0, 2, {}},
            .filename_prompt = {},
            .rate_key = '2',
            .address_key = '3',
            .filename_key = 0,
            .exit_key = '6',
            .address_title = " SELECT CI-V ADDRESS ",
            .address_base = 0x80,
            .rate_panel = 1,
            .address_panel = 2,
            .filename_panel = -1,
            .bits_per_second = 9600,
        },
    };
    return table;
}

// The tools that have a given dialog, for the tests of that dialog.
template <class Has>
std::vector<ToolCase> tools_with(Has has) {
    // The rows are copied in table order, so the result can be kept or handed to a parameter
    // generator on its own. It is empty when no tool passes the predicate.
    std::vector<ToolCase> found;
    for (const ToolCase& tool : tools()) {
        if (has(tool)) found.push_back(tool);
    }
    return found;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in ToolCase's namespace.
// Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const ToolCase& tool, std::ostream* out) {
    *out << tool.name;
}

// A name generator for instantiating parameterised tests, so a failure names the tool instead of
// its index in the list.
inline std::string tool_name(const testing::TestParamInfo<ToolCase>& info) {
    return std::string(info.param.name);
}

// A text at a box position, in screen coordinates.
inline void box_text(ExpectedScreen& e, int column, int row, int foreground, int background,
                     std::string_view text) {
    // The box's top left cell is screen column 21, row 7, and box positions count from 1, hence
    // the offsets 20 and 6. The text at {15, 4} lands at column 35, row 10.
    e.text(20 + column, 6 + row, foreground, background, text);
}

// The dialog box with its shadow, both empty.
inline void dialog_box(ExpectedScreen& e) {
    // The shadow goes first because the red box overlaps it, being the same size but two columns
    // further left and one row higher. What stays black is columns 61 and 62 on the right and row
    // 20 below; the other order would cut into the box.
    e.fill(23, 8, 62, 20, BLACK);
    e.fill(21, 7, 60, 19, RED);
}

// A dialog: the box, its title (yellow on black), body lines (yellow on red) and prompt.
inline void dialog(ExpectedScreen& e, BoxText title, const std::vector<BoxText>& body,
                   std::string_view prompt) {
    dialog_box(e);
    // Only the title's column is used; its row is fixed at 2 whatever the BoxText says.
    box_text(e, title.column, 2, YELLOW, BLACK, title.text);
    for (const BoxText& line : body) box_text(e, line.column, line.row, YELLOW, RED, line.text);
    // Row 13 is the last row of the box, screen row 19.
    box_text(e, 2, 13, WHITE, RED, prompt);
}

inline ExpectedScreen title_screen(const ToolCase& tool) {
    ExpectedScreen e;
    // The whole screen turns blue before the dialog goes on top; filling later would wipe out the
    // box.
    e.fill(1, 1, 80, 25, BLUE);
    dialog(e, {13, 2, " HALVERN, Inc. "}, tool.title, "Press any key to continue...");
    return e;
}

// Header bar, main menu and status bar, the panels showing `values`.
inline ExpectedScreen main_screen(const ToolCase& tool, const std::vector<std::string>& values) {
    ExpectedScreen e;
    e.fill(1, 1, 80, 1, RED).text(tool.header_column, 1, YELLOW, RED, tool.header);
    e.fill(1, 2, 80, 23, BLUE);
    e.text(25, 1 + tool.menu_row, YELLOW, BLUE, "MAIN MENU:");
    // One row stays empty between the menu title and the first entry. For TRACEL20 the title is on
    // row 9 and its five entries take rows 11 to 15.
    int row = 1 + tool.menu_row + 2;
    for (std::string_view entry : tool.entries) e.text(30, row++, YELLOW, BLUE, entry);
    e.text(25, 1 + tool.enter_row, YELLOW, BLUE, "ENTER SELECTION:");
    // Both status rows start black and the panels are painted over them, so the columns between
    // panels stay black: edges 15 and 17 leave column 16.
    e.fill(1, 24, 80, 25, BLACK);
    // The panels decide how many values are needed. Too few make at() throw, while extra ones are
    // ignored.
    for (std::size_t i = 0; i < tool.panels.size(); ++i) {
        const PanelCase& p = tool.panels[i];
        e.fill(p.left, 24, p.right, 25, RED);
        e.text(p.left + p.caption_column - 1, 24, YELLOW, RED, p.caption);
        // Positions within a panel count from 1, hence the minus one. An empty value adds no
        // characters, so the row keeps the plain red of the fill, as expected for settings without
        // a text.
        e.text(p.left + p.value_column - 1, 25, YELLOW, RED, values.at(i));
    }
    return e;
}

inline ExpectedScreen main_screen(const ToolCase& tool) {
    return main_screen(tool, tool.defaults);
}

// The main screen with one panel's value changed.
inline ExpectedScreen main_screen_with(const ToolCase& tool, int panel, std::string value) {
    // A copy, so the shared table keeps its defaults for the tests that follow.
    std::vector<std::string> values = tool.defaults;
    // An index of -1 becomes a huge unsigned number in the cast, so at() throws rather than
    // writing outside the vector.
    values.at(static_cast<std::size_t>(panel)) = std::move(value);
    return main_screen(tool, values);
}

}  // namespace shell_test
