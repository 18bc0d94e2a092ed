#pragma once

#include <cstddef>
#include <string_view>

// Passes over runs of code units that decide nothing, at the pace the processor allows:
// a settings file of any size is mostly such runs, between the few units the rules read.
// For 8-bit text (Char = char) and UTF-16 code units (Char = char16_t).
namespace unit_runs {

inline constexpr std::size_t npos = std::string_view::npos;

// The first `c` at or after `from`, or npos.
template <class Char>
std::size_t FindUnit(std::basic_string_view<Char> text, Char c, std::size_t from);

// The first CR or LF at or after `from`, or npos.
template <class Char> std::size_t FindLineEnd(std::basic_string_view<Char> text, std::size_t from);

// Just after the last CR or LF before `to` and at or after `from`, or npos.
template <class Char>
std::size_t AfterLastLineEnd(std::basic_string_view<Char> text, std::size_t from, std::size_t to);

// The first unit at or after `from` that is no blank, or text.size().
template <class Char> std::size_t SkipBlanks(std::basic_string_view<Char> text, std::size_t from);

// Just after the last unit of text[from, to) that is no blank, or `from`.
template <class Char>
std::size_t AfterLastNonBlank(std::basic_string_view<Char> text, std::size_t from, std::size_t to);

} // namespace unit_runs
