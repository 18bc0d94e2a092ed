// The write of several parts in one call: every part written, or none where there are more
// than one call takes.
#include "settings/posix/temp_file.h"
#include "temp_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

TEST(WriteAt, WritesEveryPartOrRefusesMoreThanItTakes) {
    const TempDir dir;
    const std::string path = dir.File("parts");
    WriteFile(path, "0123456789");
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Empty parts take no room.
    EXPECT_TRUE(temp_file::WriteAt(fd, {"a", "", "b", "c", "", "d"}, 1, std::nothrow));
    EXPECT_EQ(ReadFile(path), "0abcd56789");
    errno = 0;
    EXPECT_FALSE(temp_file::WriteAt(fd, {"v", "w", "x", "y", "z"}, 0, std::nothrow));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ReadFile(path), "0abcd56789");
    EXPECT_THROW(temp_file::WriteAt(fd, {"v", "w", "x", "y", "z"}, 0), std::system_error);
    EXPECT_EQ(ReadFile(path), "0abcd56789");
    close(fd);
}

} // namespace
