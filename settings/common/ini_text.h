#pragma once

#include "settings/byte_change.h"

#include <memory>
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

// The one change that stores `value` under `section` and `key`: the existing entry's value
// replaced, or a new entry added to the section, or a new section appended. Every other
// code unit stays as it was; new lines use the file's own line ending (CRLF where it has
// none). The value must hold no CR, LF or NUL.
template <class Char>
TextChange<Char> ValueSplice(std::basic_string_view<Char> text,
                             std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                             std::basic_string_view<Char> value);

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

// Where an entry stands in a text, or where a new one would go: all that ValueSplice needs
// to know of the text, gathered from the whole text or from its lines as they pass.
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

// Where the entry of `key` in `section` (both trimmed) stands in a whole text.
template <class Char>
EntryPlace<Char> PlaceOf(std::basic_string_view<Char> text, std::basic_string_view<Char> section,
                         std::basic_string_view<Char> key);

// The one change that stores `value` at `place`, as ValueSplice describes it.
template <class Char>
TextChange<Char> SpliceAt(const EntryPlace<Char>& place, std::basic_string_view<Char> section,
                          std::basic_string_view<Char> key, std::basic_string_view<Char> value);

// The search of FindValue and ValueSplice over a text whose code units arrive a piece at a
// time, keeping none of them once searched: every line is judged as the whole text would
// judge it, a line of any length too. Lines that end within the units given are judged
// in place; a line still without its ending after `longLine` units is judged as it
// passes, keeping only the first `valueKeep` units of its value, so that a file of any
// size or shape costs bounded memory.
template <class Char> class EntryScan {
public:
    EntryScan(std::basic_string_view<Char> section, std::basic_string_view<Char> key,
              std::size_t valueKeep, std::size_t longLine);
    ~EntryScan();
    EntryScan(EntryScan&&) noexcept;
    EntryScan& operator=(EntryScan&&) noexcept;

    // Searches `text`: the units from where the last call's Searched() ended (from the
    // start on the first call) to the last one read, that being the text's last where
    // `ended`. True once the entry, or where it would go, is known. At most `longLine`
    // units are ever left unsearched.
    bool Advance(std::basic_string_view<Char> text, bool ended);

    // How many of the units the last Advance was given are searched for good.
    std::size_t Searched() const noexcept { return searched_; }

    // Once Advance has returned true: where the entry stands or would go.
    const EntryPlace<Char>& Place() const noexcept { return place_; }

    // Once Advance has returned true: the value as FindValue gives it, cut to `valueKeep`
    // units, or nullopt where the section or key is missing.
    const std::optional<std::basic_string<Char>>& Value() const noexcept { return value_; }

    struct LineFacts; // what one line holds, wherever it was judged
    class LongLine;   // the judge of a line that passes a piece at a time

private:
    bool WalkLines(std::basic_string_view<Char> lines, std::size_t& at);
    bool TakeLine(const LineFacts& line);
    bool Finish();

    std::basic_string<Char> section_;
    std::basic_string<Char> key_;
    std::size_t valueKeep_;
    std::size_t longLine_;
    std::size_t base_ = 0;     // the text offset of the units the last call was given
    std::size_t searched_ = 0; // how many of them are searched
    bool firstLineSeen_ = false;
    bool inSection_ = false;
    bool done_ = false;
    std::size_t seen_ = 0; // how many of them the last call saw
    std::unique_ptr<LongLine> judge_;
    EntryPlace<Char> place_;
    std::optional<std::basic_string<Char>> value_;
};

// The section or key name as the caller means it: blanks around it do not count.
template <class Char> std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text);

} // namespace ini_text
