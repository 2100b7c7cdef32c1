// The shared start-and-wait of the menu's host exec and kesta-cmd.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/child_process.h"

namespace {

struct Outcome {
    int Failure;
    int Status;
};

// Runs /bin/sh -c script through start_child with launch's other settings.
Outcome run_shell(const std::string& script, ChildLaunch launch = ChildLaunch()) {
    std::string dash_c = "-c", text = script, name = "sh";
    char* argv[] = {&name[0], &dash_c[0], &text[0], nullptr};
    if (launch.Program == nullptr) launch.Program = "/bin/sh";
    launch.Arguments = argv;
    pid_t child = -1;
    Outcome out{start_child(launch, &child), -1};
    EXPECT_GT(child, 0);
    if (child > 0) {
        EXPECT_EQ(wait_for_child(child, &out.Status, 0), child);
    }
    return out;
}

TEST(ChildProcess, TheProgramsStatusComesBack) {
    Outcome out = run_shell("exit 3");
    EXPECT_EQ(out.Failure, 0);
    ASSERT_TRUE(WIFEXITED(out.Status));
    EXPECT_EQ(WEXITSTATUS(out.Status), 3);
}

TEST(ChildProcess, AFailedStartIsReportedWithItsErrno) {
    ChildLaunch missing_program;
    missing_program.Program = "/no/such/program";
    ChildLaunch missing_folder;
    missing_folder.Directory = "/no/such/folder";
    ChildLaunch not_a_program;
    not_a_program.Program = "/";
    struct { const char* Name; ChildLaunch Launch; int Failure; } cases[] = {
        {"missing program", missing_program, ENOENT},
        {"missing folder", missing_folder, ENOENT},
        {"a folder", not_a_program, EACCES},
    };
    for (auto& c : cases) {
        Outcome out = run_shell("exit 0", c.Launch);
        EXPECT_EQ(out.Failure, c.Failure) << c.Name;
        ASSERT_TRUE(WIFEXITED(out.Status)) << c.Name;
        EXPECT_EQ(WEXITSTATUS(out.Status), 127) << c.Name;
    }
}

TEST(ChildProcess, EnvironmentAndFolderAreTheLaunchs) {
    std::string variable = "KESTA_CHILD_TEST=given";
    char* environment[] = {&variable[0], nullptr};
    ChildLaunch launch;
    launch.Environment = environment;
    launch.Directory = "/";
    Outcome out = run_shell("test \"$KESTA_CHILD_TEST\" = given && test \"$(pwd)\" = / && test -z \"$HOME\"", launch);
    EXPECT_EQ(out.Failure, 0);
    EXPECT_EQ(out.Status, 0);
}

TEST(ChildProcess, AGroupOfItsOwnIsMadeBeforeTheCallerRecordsTheChild) {
    static pid_t seen_group;
    seen_group = 0;
    ChildLaunch launch;
    launch.OwnGroup = true;
    launch.Started = [](pid_t child, const ChildLaunch&) { seen_group = getpgid(child); };
    pid_t child = -1;
    std::string name = "sh", dash_c = "-c", text = "exit 0";
    char* argv[] = {&name[0], &dash_c[0], &text[0], nullptr};
    launch.Program = "/bin/sh";
    launch.Arguments = argv;
    ASSERT_EQ(start_child(launch, &child), 0);
    int status = -1;
    wait_for_child(child, &status, 0);
    EXPECT_EQ(seen_group, child);
    EXPECT_NE(getpgrp(), child);
}

// While the caller ignores the keyboard's signals, a child gets them only
// when the launch sets them back to their default.
TEST(ChildProcess, KeyboardSignalsAreTheChildsOnlyWhenSetBack) {
    KeyboardSignals saved;
    ignore_keyboard_signals(&saved);
    static const int Defaults[] = {SIGINT};
    ChildLaunch with_defaults;
    with_defaults.DefaultSignals = Defaults;
    with_defaults.DefaultSignalCount = 1;
    Outcome ended = run_shell("kill -INT $$; exit 0", with_defaults);
    Outcome ignored = run_shell("kill -INT $$; exit 0");
    restore_keyboard_signals(saved);
    EXPECT_TRUE(WIFSIGNALED(ended.Status) && WTERMSIG(ended.Status) == SIGINT) << ended.Status;
    EXPECT_EQ(ignored.Status, 0);
    struct sigaction now;
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, saved.Interrupt.sa_handler);
}

}  // namespace
