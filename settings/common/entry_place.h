#pragma once

#include "settings/byte_change.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ini_engine {

// Where an entry stands in a text, or where a new one would go: all that a write needs to
// know of the text, gathered from its lines as they pass.
template <class Char> struct EntryPlace {
    // The key's line in the first copy of the section, where it has one.
    bool keyFound = false;
    std::size_t valueStart = 0;  // just after the line's first '='
    std::size_t valueBlanks = 0; // blanks right after the '=', within what the rules read
    std::size_t lineEnd = 0;     // where the line's ending starts (or the text ends)
    // Else, where the section exists: after its last non-blank line.
    bool sectionFound = false;
    std::size_t insertAt = 0;
    bool insertNeedsLineEnd = false; // that line is the text's last and has no ending
    bool insertAfterCrlf = false;    // that line ends in CR LF
    bool lineFeedAtInsert = false;   // a LF stands at `insertAt`
    // Else a new section goes at the end.
    std::size_t textSize = 0;
    bool endsWithLineEnd = false;
    // The ending of the text's first line; empty where it has none.
    std::basic_string<Char> firstLineEnding;
};

// The one change that stores `value` under `section` and `key` (both trimmed) at `place`:
// the existing entry's value replaced, or a new entry added to the section, or a new
// section appended. Every other code unit stays as it was; new lines use the text's own
// line ending (CRLF where it has none). The value must hold no CR, LF or NUL.
template <class Char>
TextChange<Char> SpliceAt(const EntryPlace<Char>& place, std::basic_string_view<Char> section,
                          std::basic_string_view<Char> key, std::basic_string_view<Char> value);

} // namespace ini_engine
