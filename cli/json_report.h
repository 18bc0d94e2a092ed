#pragma once

#include "cli/rate_command.h"

#include <string>

// The --json form of an outcome: one object on one line.
namespace json_report {

// `check` says whether "changed" means "would change". "before" is null where the file holds
// no rate; "default" names the rate Veltrane then uses. "diff" holds the file's lines that
// changed (or would change), as `diff -u` shows them, or null; "warnings", only where there
// are any, lists what the user should know of a success. Bytes that are not valid UTF-8
// (a path or a rate in another encoding) come out as U+FFFD: JSON text must be Unicode,
// and a script reading the report must not fail on a file name.
std::string Format(const rate_command::Outcome& outcome, bool check);

// The object of a usage error, which names no file.
std::string FormatUsageError(const std::string& message);

} // namespace json_report
