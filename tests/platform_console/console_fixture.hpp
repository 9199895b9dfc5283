// A fresh console for each test: whole screen, light grey on black, cleared, normal cursor.
#pragma once

#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::textmode(pc::C80);
        pc::clrscr();
        pc::_setcursortype(pc::NORMALCURSOR);
    }
    static pc::Screen& screen() { return pc::screen(); }
    static std::string text(int column, int row, int length) {
        return pc::screen().text(column, row, length);
    }
    static std::uint8_t attr(int column, int row) { return pc::screen().at(column, row).attr; }
};
