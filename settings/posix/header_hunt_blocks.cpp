#include "settings/common/header_hunt.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace header_hunt {
namespace {

#if defined(__x86_64__)
// The hunt 32 bytes at a time, for processors that have AVX2: most of a large file is
// passed over here, and half the instructions per block bring the read close to its floor.
__attribute__((target("avx2"))) inline __m256i Load32(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The name's first character, or any byte up to the space.
__attribute__((target("avx2"))) inline __m256i MayOpenName32(const char* at, __m256i caseBits,
                                                             __m256i start) {
    const __m256i bytes = Load32(at);
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(' ')), bytes);
    return _mm256_or_si256(low, _mm256_cmpeq_epi8(_mm256_or_si256(bytes, caseBits), start));
}

__attribute__((target("avx2"))) std::size_t HuntBlocksAvx2(const char* text, std::size_t from,
                                                           std::size_t end, char nameStart) {
    const __m256i caseBits = _mm256_set1_epi8(CaseBit(nameStart));
    const __m256i start = _mm256_set1_epi8(static_cast<char>(nameStart | CaseBit(nameStart)));
    const __m256i open = _mm256_set1_epi8('[');
    for (std::size_t at = from; at < end; at += 64) {
        const char* block = text + at;
        const __m256i first = _mm256_cmpeq_epi8(Load32(block), open);
        const __m256i second = _mm256_cmpeq_epi8(Load32(block + 32), open);
        const __m256i any = _mm256_or_si256(first, second);
        if (_mm256_testz_si256(any, any))
            continue;
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(first, MayOpenName32(block + 1, caseBits, start))));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(second, MayOpenName32(block + 33, caseBits, start))));
        if (const std::uint64_t mask = low | std::uint64_t{high} << 32; mask != 0)
            return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
    return end;
}
#endif

} // namespace

std::size_t HuntBlocks(const char* text, std::size_t from, std::size_t end, char nameStart) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return HuntBlocksAvx2(text, from, end, nameStart);
#endif
    return HuntBlocksSse2(text, from, end, nameStart);
}

} // namespace header_hunt
