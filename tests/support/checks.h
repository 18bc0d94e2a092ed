#pragma once

#include <string>

// Checks that say what went wrong instead of failing at once, for code that runs in a child
// process or as another user, whose only way back is its text: "" where all is well.
namespace test_support {

// "" where `holds`, else `problem` and a separator, so that checks add up to one report.
std::string Check(bool holds, const std::string& problem);

// "" when writing `rate` into `path` fails with the very message the user is shown
// ("Unable to write to " and the path), else what went wrong.
std::string ExpectWriteFailure(const std::string& path, const std::string& rate = "20");

} // namespace test_support
