// Test fixtures: a fresh simulated PC and menu state per test, and builders for
// "Screen.VX" bytes and page files. The builders go through the authoring
// tools' own libraries (the encoder of kesta-vx, the page source of
// kesta-page), so that the menu is tested on the files users make.
#ifndef KESTA_TESTS_CORE_FIXTURE_H
#define KESTA_TESTS_CORE_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/menu.h"
#include "core/menu_state.h"
#include "core/program_end.h"
#include "core/start_up.h"
#include "core/text.h"
#include "platform/sim/sim_pc.h"
#include "tests/common/test_inputs.h"

// A designed background: each row "|", 78 times a row letter, "|"; attribute
// 1Eh (yellow on blue) in even rows, 02h in odd ones.
std::vector<uint16_t> sample_background();

// Compares the simulated PC's 2000 cells with the stored screen
// tests/core/screens/NAME.txt (its format is in the README there), cell for
// cell; a mismatch names each differing cell by row and column with the
// expected and the actual character and attribute. With KESTA_UPDATE_SCREENS=1
// in the environment the file is written from the screen instead.
void expect_stored_screen(const std::string& name);

// The name of a parameterised case whose parameter has a "name": its index,
// then that name with everything but letters and digits made "_".
template <typename Info>
std::string case_name(const Info& info) {
    std::string name = std::to_string(info.index) + "_" + info.param.name;
    for (char& c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    return name;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    sim::Pc& pc() { return sim::pc(); }
};

// A menu home in C:\MENU with the sample background.
class MenuTest : public SimTest {
protected:
    void SetUp() override;

    // Runs body on the simulated PC; returns the exit code, -1 when it did not end.
    int run(const std::function<void()>& body) { return sim::run(body); }

    // start_up and enter_menu; fails the test when the program ends.
    void start();

    // Queues a key and runs one pass.
    int press(uint8_t character, uint8_t scan);

    // The log entries that begin with one of prefixes, in order.
    std::vector<std::string> events(const std::vector<std::string>& prefixes) const;
};

#endif
