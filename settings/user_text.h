#pragma once

#include <string>
#include <string_view>

// The user's text as the settings logic takes it (UTF-8) and as the windows hold it
// (UTF-16). A code unit that pairs with nothing (a lone surrogate, which a UTF-16LE file
// may hold) crosses as the three bytes generalized UTF-8 gives it, and back: a rate read
// from such a file and given back unedited goes back unit for unit, while no well-formed
// UTF-8 holds those bytes, so the settings logic refuses it anywhere else. Any other
// ill-formed UTF-8 becomes U+FFFD.
namespace user_text {

[[nodiscard]] std::u16string ToUtf16(std::string_view utf8);
[[nodiscard]] std::string ToUtf8(std::u16string_view utf16);

// Whether `utf16` holds a code unit that pairs with nothing, which no well-formed UTF-8 can
// stand for.
[[nodiscard]] bool HasLoneSurrogate(std::u16string_view utf16) noexcept;

// The character of well-formed UTF-8 that starts at `at` in `utf8`, moving `at` past it; an
// ill-formed byte gives U+FFFD and moves one byte.
[[nodiscard]] char32_t NextCharacter(std::string_view utf8, std::size_t& at);

} // namespace user_text
