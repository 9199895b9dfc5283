/*
 * Runs console code against a scripted front end that supplies the keys and records a copy of the
 * screen at each getch and the tones played. A ScriptFrontend becomes the current front end when
 * constructed and gives way to the previous one when destroyed, so each test creates it before
 * making console calls.
 */
#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform/speaker/speaker.hpp"
#include "platform_console/console_fixture.hpp"

using namespace pc;

using ScriptedRun = ConsoleTest;

TEST_F(ScriptedRun, RecordsTheScreenAtEveryKeyWait) {
    ScriptFrontend script;
    script.keys("ab").extended(scan::f1);
    cputs("first");
    EXPECT_EQ(getch(), 'a');
    gotoxy(1, 2);
    cputs("second");
    EXPECT_EQ(getch(), 'b');
    // An extended key takes two reads, 0 and then its scan code, so three scripted keys make four
    // waits.
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), scan::f1);
    ASSERT_EQ(script.waits(), 4u);
    EXPECT_EQ(script.screens()[0].row_text(1).substr(0, 5), "first");
    EXPECT_EQ(script.screens()[0].row_text(2).substr(0, 6), "      ") << "not yet drawn";
    EXPECT_EQ(script.screens()[1].row_text(2).substr(0, 6), "second");
    EXPECT_EQ(script.keys_left(), 0u);
}

TEST_F(ScriptedRun, KbhitSeesTheScriptWithoutTakingAKey) {
    ScriptFrontend script;
    EXPECT_EQ(kbhit(), 0);
    script.key(27);
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(script.keys_left(), 1u);
    EXPECT_EQ(script.waits(), 0u) << "kbhit is no wait";
}

TEST_F(ScriptedRun, ARunOutScriptEndsTheWaitWithTheScreenRecorded) {
    ScriptFrontend script;
    script.keys("y");
    cputs("Are you sure?");
    EXPECT_EQ(getch(), 'y');
    EXPECT_THROW(getch(), ScriptEnded);
    // The wait that threw counts too: its screen was recorded before the exception.
    EXPECT_EQ(script.waits(), 2u);
    EXPECT_EQ(script.last_screen().text(1, 1, 13), "Are you sure?");
}

TEST_F(ScriptedRun, LastScreenWithoutAnyWaitIsAnError) {
    ScriptFrontend script;
    EXPECT_THROW(script.last_screen(), std::logic_error);
}

TEST_F(ScriptedRun, TonesAreRecordedWithTheirLength) {
    ScriptFrontend script;
    delay(300);  // silence is not a tone
    sound(250);
    delay(500);
    nosound();
    // The two delays that follow add up to one tone of 100, and the second nosound adds no entry.
    sound(1000);
    delay(60);
    delay(40);
    nosound();
    nosound();
    sound(440);
    sound(880);  // a new frequency ends the one before
    delay(10);
    nosound();
    // The 440 tone has length 0 because no delay ran before 880 replaced it.
    const std::vector<Tone> expected = {{250, 500}, {1000, 100}, {440, 0}, {880, 10}};
    EXPECT_EQ(script.tones(), expected);
}

TEST_F(ScriptedRun, ThePreviousFrontEndComesBack) {
    // Compared by address, as the question is which object is current.
    Frontend* before = &frontend();
    {
        ScriptFrontend outer;
        {
            ScriptFrontend inner;
            EXPECT_EQ(&frontend(), &inner);
        }
        EXPECT_EQ(&frontend(), &outer);
    }
    EXPECT_EQ(&frontend(), before);
}
