#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// A change to a settings file as an administrator reads it: the file's own lines around it,
// in the form of `diff -u`, so that a missing key shows as a line added (and a missing
// section as its header added too) rather than as a value that was there.
namespace line_diff {

// The text of one line, converted to UTF-8 for display.
template <class Char> using LineText = std::function<std::string(std::basic_string_view<Char>)>;

// One hunk of a unified diff of `text` (8-bit bytes or UTF-16 code units) before and after
// `change` (offsets and lengths in those units), with up to three unchanged lines either
// side and the real line numbers; headed "--- label" and "+++ label". CRLF, LF and a lone
// CR each end a line; a last line without ending is marked as `diff` marks it. Empty where
// the change changes nothing. `text` may be whole lines cut out of a larger file, with
// `linesBefore` lines before them and at least three lines either side of the change.
template <class Char>
std::string Unified(std::basic_string_view<Char> text, std::size_t offset, std::size_t removed,
                    std::basic_string_view<Char> inserted, const std::string& label,
                    const LineText<Char>& lineText, std::size_t linesBefore = 0);

} // namespace line_diff
