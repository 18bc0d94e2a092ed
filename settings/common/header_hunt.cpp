#include "settings/common/header_hunt.h"

#include "settings/common/unit_runs.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace header_hunt {
namespace {

#if defined(__SSE2__)
class Sse2Hunt {
public:
    explicit Sse2Hunt(char nameStart)
        : caseBit_(_mm_set1_epi8(CaseBit(nameStart))),
          nameStart_(_mm_set1_epi8(static_cast<char>(nameStart | CaseBit(nameStart)))) {}

    // One bit per byte of the 64 at `block`, set where a '[' may open the header.
    std::uint64_t Candidates(const char* block) const {
        __m128i brackets[4];
        for (int part = 0; part < 4; ++part)
            brackets[part] = _mm_cmpeq_epi8(Load(block + 16 * part), _mm_set1_epi8('['));
        // Many blocks hold no '[' at all, and one test passes over them.
        const __m128i any = _mm_or_si128(_mm_or_si128(brackets[0], brackets[1]),
                                         _mm_or_si128(brackets[2], brackets[3]));
        if (_mm_movemask_epi8(any) == 0)
            return 0;
        std::uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i hits = _mm_and_si128(brackets[part], MayOpenName(block + 16 * part + 1));
            mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))}
                    << (16 * part);
        }
        return mask;
    }

private:
    static __m128i Load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }

    // The name's first character, or any byte up to the space, which takes in the blanks
    // (and a few others, which the line judge then turns away).
    __m128i MayOpenName(const char* at) const {
        const __m128i bytes = Load(at);
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        return _mm_or_si128(low, _mm_cmpeq_epi8(_mm_or_si128(bytes, caseBit_), nameStart_));
    }

    __m128i caseBit_;
    __m128i nameStart_;
};
#endif

// Where the 64-byte blocks from `from` end that each have a byte after them before `to`.
std::size_t BlocksEnd(std::size_t from, std::size_t to) {
    return to < from + 65 ? from : from + (to - from - 1) / 64 * 64;
}

} // namespace

std::size_t HuntBlocksSse2(const char* text, std::size_t from, std::size_t end, char nameStart) {
#if defined(__SSE2__)
    const Sse2Hunt hunt(nameStart);
    for (std::size_t at = from; at < end; at += 64) {
        if (const std::uint64_t mask = hunt.Candidates(text + at); mask != 0)
            return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
    return end;
#else
    (void)text;
    (void)end;
    (void)nameStart;
    return from;
#endif
}

std::size_t NextLikelyHeader(std::string_view text, std::size_t from, std::size_t to,
                             std::string_view section) {
    if (!section.empty()) {
        const std::size_t end = BlocksEnd(from, to);
        if (const std::size_t found = HuntBlocks(text.data(), from, end, section.front());
            found != end)
            return found;
        from = end;
    }
    const std::size_t bracket = unit_runs::FindUnit(text.substr(0, to), '[', from);
    return bracket == unit_runs::npos ? to : bracket;
}

} // namespace header_hunt
