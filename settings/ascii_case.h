#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Letter case as Windows' file names and INI names know it here: the ASCII letters A to Z
// and a to z, and no other character; every other code unit stays as it is.
namespace ascii_case {

template <class Char> constexpr Char Lower(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c;
}

inline std::string Lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = Lower(c);
    return lowered;
}

// True where `a` and `b` differ at most in the case of ASCII letters.
template <class Char> bool Equal(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](Char x, Char y) { return Lower(x) == Lower(y); });
}

inline bool Equal(std::string_view a, std::string_view b) {
    return Equal<char>(a, b);
}

} // namespace ascii_case
