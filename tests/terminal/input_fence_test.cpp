// The terminal's input layer on a socket that stands in for the terminal: a
// click is taken whole before a child starts, and typed-ahead keys are kept; a
// double click's second click is held back from the child; a key parted by a
// slow link and a paste without its end marker.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "core/pc_keys.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/tty.h"

namespace {

const char Press[] = "\033[<0;20;4M";
const char Release[] = "\033[<0;20;4m";
const char Answer[] = "\033[?1;2c";  // a terminal's device attributes

class InputFence : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // The device reads and writes one end; the test is the terminal at the other.
        terminal.Tty.In = terminal.Tty.Out = ends[1];
        terminal.Input = TerminalInput{};
        terminal.Screen = TerminalScreen{};
        terminal.Screen.Started = true;
        terminal.Screen.HasMouse = true;
        terminal.Input.Decoder.Utf8Input = true;
        terminal.Input.EscapeWaitMs = LocalEscapeWaitMs;
        terminal.Input.EscapeWaitChosen = true;
    }
    void TearDown() override {
        terminal.Tty.In = STDIN_FILENO;
        terminal.Tty.Out = STDOUT_FILENO;
        close(ends[0]);
        close(ends[1]);
    }
    // Bytes the terminal sends.
    void type(const std::string& bytes) {
        ASSERT_EQ(write(ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What is still waiting to be read: what a child would get.
    std::string unread() {
        std::string bytes;
        struct pollfd fd = {ends[1], POLLIN, 0};
        char byte;
        while (poll(&fd, 1, 0) > 0 && read(ends[1], &byte, 1) == 1) bytes += byte;
        return bytes;
    }
    int ends[2] = {-1, -1};
    // What the input layer sent to the terminal.
    std::string sent() {
        std::string bytes;
        struct pollfd fd = {ends[0], POLLIN, 0};
        char byte;
        while (poll(&fd, 1, 0) > 0 && read(ends[0], &byte, 1) == 1) bytes += byte;
        return bytes;
    }
};

TEST_F(InputFence, ReleaseAfterThePressIsDroppedAndKeysAreKept) {
    type(Press);
    input_poll();
    ASSERT_EQ(terminal.Input.LeftPresses, 1);
    terminal.Input.LeftPresses = 0;  // the menu took the click
    // Before the terminal saw reporting switched off: the release, a key, and
    // the answer to the request; then what the user types for the child.
    type(std::string(Release) + "k" + Answer + "zz");
    EXPECT_TRUE(input_fence());
    EXPECT_EQ(sent(), "\033[c");
    EXPECT_EQ(terminal.Input.LeftPresses, 0);
    ASSERT_EQ(terminal.Input.KeyCount, 1);
    EXPECT_EQ(terminal.Input.Keys[0].Character, 'k');
    EXPECT_FALSE(terminal.Input.ButtonDown);
    EXPECT_EQ(unread(), "zz");
}

TEST_F(InputFence, PressAndReleaseInOneBurst) {
    type(std::string(Press) + Release + Press + Release);  // a quick double click
    input_poll();
    EXPECT_EQ(terminal.Input.LeftPresses, 1);  // one event at a time: the rest waits unread
    type(std::string(Answer) + "ls\r");
    EXPECT_TRUE(input_fence());
    EXPECT_EQ(terminal.Input.LeftPresses, 1);
    EXPECT_EQ(terminal.Input.KeyCount, 0);
    EXPECT_EQ(unread(), "ls\r");
}

TEST_F(InputFence, NothingIsAskedWithNoButtonDown) {
    type(std::string(Press) + Release);
    input_poll();
    terminal.Input.LeftPresses = 0;  // the menu took the click
    input_poll();
    EXPECT_FALSE(terminal.Input.ButtonDown);
    type("sx\n");  // typed ahead for the child the menu starts
    EXPECT_TRUE(input_fence());
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(unread(), "sx\n");
}

TEST_F(InputFence, ATerminalThatNeverAnswers) {
    type(Press);
    input_poll();
    type(Release);
    EXPECT_FALSE(input_fence());
    EXPECT_EQ(terminal.Input.KeyCount, 0);
    EXPECT_EQ(unread(), "");
}

// The second click of a double click comes 100 ms after the first, once the
// menu has started its command on the first press: it reaches no child.
TEST_F(InputFence, TheSecondClickOfADoubleClickIsHeldBackFromTheChild) {
    type(std::string(Press) + Release);
    input_poll();
    ASSERT_EQ(terminal.Input.LeftPresses, 1);
    terminal.Input.LeftPresses = 0;  // the menu took the click and starts its command
    input_poll();           // the release
    ASSERT_FALSE(terminal.Input.ButtonDown);
    std::thread second([this] {
        usleep(100 * 1000);
        type(std::string(Press) + Release + Answer + "zz");
    });
    input_hold_clicks();
    EXPECT_TRUE(input_fence());
    second.join();
    EXPECT_EQ(sent(), "\033[c");
    EXPECT_EQ(terminal.Input.LeftPresses, 0);
    EXPECT_EQ(terminal.Input.KeyCount, 0);
    EXPECT_EQ(unread(), "zz");
}

TEST_F(InputFence, AKeyStartsItsCommandWithoutAHold) {
    type(std::string(Press) + Release + "a");  // a click, then the key that starts a command
    input_poll();
    terminal.Input.LeftPresses = 0;
    input_poll();
    ASSERT_EQ(terminal.Input.KeyCount, 1);
    input_hold_clicks();
    type("ls\r");
    EXPECT_TRUE(input_fence());
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(unread(), "ls\r");
}

TEST(EscapeWait, EscdelayInMillisecondsElseLongerOverSsh) {
    struct Case {
        const char* Escdelay;
        bool Remote;
        int Wait;
    };
    const Case cases[] = {
        {nullptr, false, LocalEscapeWaitMs}, {nullptr, true, RemoteEscapeWaitMs}, {"0", true, 0},
        {"250", false, 250},  {"250", true, 250}, {"", true, RemoteEscapeWaitMs},
        {"-5", false, LocalEscapeWaitMs}, {"1e3", true, RemoteEscapeWaitMs},
        {"99999999999999999999", false, MaxEscapeWaitMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escape_wait_ms(c.Escdelay, c.Remote), c.Wait) << (c.Escdelay ? c.Escdelay : "unset") << c.Remote;
}

// ESC, a pause longer than the wait, then the rest of Right: Escape (no
// command), then Right, and no letters.
TEST_F(InputFence, ARightArrowPartedByTheLinkPages) {
    type("\033");
    input_poll();
    usleep((LocalEscapeWaitMs + 60) * 1000);
    EXPECT_EQ(input_pop_key(), ScanEscape << 8 | 0x1B);
    type("[C");
    EXPECT_EQ(input_pop_key(), ScanRight << 8);
    EXPECT_EQ(terminal.Input.KeyCount, 0);
    EXPECT_EQ(unread(), "");
}

// A paste whose end marker never comes swallows keys only until a quiet.
TEST_F(InputFence, APasteWithoutItsEndEndsAfterAQuiet) {
    type("\033[200~xabc");
    for (int i = 0; i < 3; ++i) input_poll();
    type("x");
    input_poll();
    EXPECT_EQ(terminal.Input.KeyCount, 0);
    usleep((PasteQuietMs + 100) * 1000);
    type("b");
    input_poll();
    ASSERT_EQ(terminal.Input.KeyCount, 1);
    EXPECT_EQ(terminal.Input.Keys[0].Character, 'b');
}

TEST_F(InputFence, RepliesAndStrayReleasesAreNoKeysOrClicks) {
    type(std::string(Release) + Answer + "\033[<2;70;21m");
    for (int i = 0; i < 3; ++i) input_poll();
    EXPECT_EQ(terminal.Input.KeyCount, 0);
    EXPECT_EQ(terminal.Input.LeftPresses + terminal.Input.RightPresses, 0);
}

}  // namespace
