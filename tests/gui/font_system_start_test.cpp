// The font system's configuration loads on a thread of its own, which is gone once waited
// for, unless a launcher's startup token in the environment is about to be taken out of it.
#include "app/qt/font_system_start.h"

#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>

namespace {

int ThreadCount() {
    DIR* tasks = opendir("/proc/self/task");
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

TEST(FontSystemStart, LoadsOnAThreadThatEndsWhenWaitedFor) {
    const int before = ThreadCount();
    FontSystemStart fonts;
    EXPECT_TRUE(fonts.Started());
    fonts.Wait();
    EXPECT_EQ(ThreadCount(), before);
    fonts.Wait(); // a second wait returns at once
}

class WithStartupToken : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { setenv(GetParam(), "launcher-1234", 1); }
    void TearDown() override { unsetenv(GetParam()); }
};

TEST_P(WithStartupToken, LeavesTheLoadingToQt) {
    const int before = ThreadCount();
    const FontSystemStart fonts;
    EXPECT_FALSE(fonts.Started());
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_EQ(std::string(std::getenv(GetParam())), "launcher-1234");
}

INSTANTIATE_TEST_SUITE_P(Tokens, WithStartupToken,
                         testing::Values("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"));

} // namespace
