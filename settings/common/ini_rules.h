#pragma once

#include "settings/ascii_case.h"

#include <string>
#include <string_view>

// The smallest INI rules of the Windows profile API, each in one place, for 8-bit text
// (Char = char) and UTF-16LE text (Char = char16_t): only ASCII code units mean anything
// to the rules, so both widths share them. The engine that applies them line by line is
// ini_engine::EntryScan; the rules about what a line is are in line_judge.h.
namespace ini_rules {

// Blanks are what headers, keys and values are trimmed of: space, tab and vertical tab.
template <class Char> constexpr bool IsBlank(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\v');
}

// A line ends at a CR, a LF or a CR LF pair; all read the same.
template <class Char> constexpr bool IsLineEnd(Char c) {
    return c == Char('\n') || c == Char('\r');
}

// How many units the line ending at text[at] (a CR or LF) takes: 2 for a CR LF pair, else
// 1; 0 for a CR that ends a text which goes on, as the unit after it decides.
template <class Char>
std::size_t LineEndingLength(std::basic_string_view<Char> text, std::size_t at, bool ended) {
    if (text[at] != Char('\r'))
        return 1;
    if (at + 1 == text.size())
        return ended ? 1 : 0;
    return text[at + 1] == Char('\n') ? 2 : 1;
}

// A NUL ends what the rules read of a line; the line itself runs on to its ending.
template <class Char> constexpr bool EndsLineContent(Char c) {
    return c == Char('\0');
}

// Section and key names match without regard to the case of ASCII letters.
template <class Char> constexpr bool NameUnitsMatch(Char a, Char b) {
    return ascii_case::Lower(a) == ascii_case::Lower(b);
}

// Names, keys and values lose the blanks around them.
template <class Char> std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A value of two units or more that starts and ends with the same quote mark loses that
// outer pair; what is inside is kept as it is.
template <class Char> constexpr bool IsQuoteMark(Char c) {
    return c == Char('"') || c == Char('\'');
}

template <class Char> constexpr bool QuotesValue(Char first, Char last, std::size_t length) {
    return length >= 2 && IsQuoteMark(first) && last == first;
}

// What a read gives of a key line whose raw value (all after its first '=') is `stored`,
// where that holds no NUL: blanks trimmed, then one pair of matching outer quotes removed.
template <class Char> std::basic_string<Char> ValueAsRead(std::basic_string_view<Char> stored) {
    const std::basic_string_view<Char> value = TrimBlanks(stored);
    if (!value.empty() && QuotesValue(value.front(), value.back(), value.size()))
        return std::basic_string<Char>(value.substr(1, value.size() - 2));
    return std::basic_string<Char>(value);
}

// Text made of ASCII characters in either width.
template <class Char> std::basic_string<Char> Widen(std::string_view ascii) {
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

} // namespace ini_rules
