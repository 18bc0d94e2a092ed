#pragma once

#include <optional>
#include <string>
#include <string_view>

// The INI rules of the Windows profile API on text held in memory, for 8-bit files
// (Char = char) and UTF-16LE files (Char = char16_t). Only ASCII code units have any
// meaning to the rules, so both widths share one implementation.
namespace ini_text {

// The value of `key` in the first copy of `section`, blanks trimmed and one pair of
// matching outer quotes removed; nullopt where the section or key is missing.
template <class Char>
std::optional<std::basic_string<Char>> FindValue(std::basic_string_view<Char> text,
                                                 std::basic_string_view<Char> section,
                                                 std::basic_string_view<Char> key);

// What a read gives of a key line whose raw value (all after its first '=') is `stored`,
// where that holds no NUL: blanks trimmed and one pair of matching outer quotes removed.
template <class Char> std::basic_string<Char> ValueAsRead(std::basic_string_view<Char> stored);

// One change to a text: `removed` code units at `offset` give way to `inserted`.
template <class Char> struct Splice {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::basic_string<Char> inserted;
};

// The one change that stores `value` under `section` and `key`: the existing entry's value
// replaced, or a new entry added to the section, or a new section appended. Every other
// code unit stays as it was; new lines use the file's own line ending (CRLF where it has
// none). The value must hold no CR, LF or NUL.
template <class Char>
Splice<Char> ValueSplice(std::basic_string_view<Char> text, std::basic_string_view<Char> section,
                         std::basic_string_view<Char> key, std::basic_string_view<Char> value);

// Text that arrives a piece at a time is searched with the three functions below, each
// given only whole lines (a text that ends at a line ending or at the file's end), so that
// every line is judged as the whole file would judge it.

// Line start of the first header naming `section` (trimmed) whose '[' stands at or after
// `from`, or npos.
template <class Char>
std::size_t FindSectionFrom(std::basic_string_view<Char> text, std::size_t from,
                            std::basic_string_view<Char> section);

// Start of the line after the one that starts at `lineStart`, or text.size() at the end.
template <class Char>
std::size_t NextLineStart(std::basic_string_view<Char> text, std::size_t lineStart);

// What a section's lines from `lineStart` to the end of the text tell of a key.
template <class Char> struct KeySearch {
    std::optional<std::basic_string<Char>> value; // as FindValue gives it, once found
    bool sectionEnded = false;                    // a header came first: the key is missing
    std::size_t resumeAt = 0;                     // the first line not searched
};

// Searches the lines of a section from `lineStart` on for `key` (trimmed).
template <class Char>
KeySearch<Char> FindKeyFrom(std::basic_string_view<Char> text, std::size_t lineStart,
                            std::basic_string_view<Char> key);

// The section or key name as the caller means it: blanks around it do not count.
template <class Char> std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text);

} // namespace ini_text
