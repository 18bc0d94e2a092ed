#pragma once

#include <string>
#include <string_view>

// Checks that a write of one value changed nothing but that value's entry, judged on the
// file's lines alone (a UTF-16LE file's lines are its code units'), independently of how
// the INI layer finds the entry.
namespace lossless_check {

// "" when `after` is `before` with at most one line changed after its first '=' (the
// entry's value replaced), or with one entry line (or a section header and its entry
// line) inserted, the line before an insertion at the very end gaining a line ending;
// otherwise a description of the first difference that breaks this.
std::string DescribeLossyChange(std::string_view before, std::string_view after);

} // namespace lossless_check
