#include "settings/common/header_hunt.h"

namespace header_hunt {

// No AVX2 here: MinGW-w64 does not align the stack to the 32 bytes that spilled AVX values
// need, so the wider hunt could fault. SSE2's 16 bytes need no more than the stack has.
std::size_t HuntBlocks(const char* text, std::size_t from, std::size_t end, char nameStart) {
    return HuntBlocksSse2(text, from, end, nameStart);
}

} // namespace header_hunt
