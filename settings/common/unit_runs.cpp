#include "settings/common/unit_runs.h"

#include "settings/common/ini_rules.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace unit_runs {
namespace {

using ini_rules::IsBlank;

#if defined(__SSE2__)
// Whether all 16 bytes at `at` are blanks.
bool SixteenBlanks(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\v')));
    return _mm_movemask_epi8(blanks) == 0xFFFF;
}
#endif

} // namespace

template <class Char>
std::size_t FindUnit(std::basic_string_view<Char> text, Char c, std::size_t from) {
    if constexpr (sizeof(Char) == 1) {
        if (from >= text.size())
            return npos;
        const void* hit = std::memchr(text.data() + from, c, text.size() - from);
        return hit ? static_cast<std::size_t>(static_cast<const Char*>(hit) - text.data()) : npos;
    } else {
        return text.find(c, from);
    }
}

// Both endings are looked for in windows that double in size: a file that uses only one
// of them must not send every line's search for the other to the end of the text, which
// would make reading a section quadratic.
template <class Char> std::size_t FindLineEnd(std::basic_string_view<Char> text, std::size_t from) {
    for (std::size_t window = 256; from < text.size(); window *= 2) {
        const std::basic_string_view<Char> part =
            text.substr(0, std::min(text.size(), from + window));
        const std::size_t lf = FindUnit(part, Char('\n'), from);
        const std::size_t cr =
            FindUnit(part.substr(0, std::min(lf, part.size())), Char('\r'), from);
        if (lf != npos || cr != npos)
            return std::min(lf, cr);
        from = part.size();
    }
    return npos;
}

template <class Char>
std::size_t AfterLastLineEnd(std::basic_string_view<Char> text, std::size_t from, std::size_t to) {
    while (to > from && !ini_rules::IsLineEnd(text[to - 1]))
        --to;
    return to > from ? to : npos;
}

// A line of blanks may be as long as the file, so they pass 16 at a time where they can.
template <class Char> std::size_t SkipBlanks(std::basic_string_view<Char> text, std::size_t from) {
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
        while (from + 16 <= text.size() && SixteenBlanks(text.data() + from))
            from += 16;
    }
#endif
    while (from < text.size() && IsBlank(text[from]))
        ++from;
    return from;
}

template <class Char>
std::size_t AfterLastNonBlank(std::basic_string_view<Char> text, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
        while (to >= from + 16 && SixteenBlanks(text.data() + to - 16))
            to -= 16;
    }
#endif
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return to;
}

#define UNIT_RUNS_INSTANTIATE(Char)                                                                \
    template std::size_t FindUnit(std::basic_string_view<Char>, Char, std::size_t);                \
    template std::size_t FindLineEnd(std::basic_string_view<Char>, std::size_t);                   \
    template std::size_t AfterLastLineEnd(std::basic_string_view<Char>, std::size_t, std::size_t); \
    template std::size_t SkipBlanks(std::basic_string_view<Char>, std::size_t);                    \
    template std::size_t AfterLastNonBlank(std::basic_string_view<Char>, std::size_t, std::size_t);
UNIT_RUNS_INSTANTIATE(char)
UNIT_RUNS_INSTANTIATE(char16_t)

} // namespace unit_runs
