/*
 * Decodes and encodes UTF-8 by hand and moves text between UTF-8, UTF-16 units and little-endian
 * bytes. The two validity checks and the conversion to UTF-16 walk the text with an index that
 * NextCharacter moves on, by one byte where a sequence is ill-formed. Since NextCharacter refuses
 * surrogates, code that lets them through asks SurrogateAt first and steps over three bytes
 * itself. Nothing is kept between calls.
 */
#include "settings/common/text_encoding.h"

namespace text_encoding {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

unsigned char Byte(std::string_view text, std::size_t i) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the range tests and
    // shifts below.
    return static_cast<unsigned char>(text[i]);
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The surrogate code unit that generalized UTF-8 writes at `i` (three bytes, ED A0 80 to
// ED BF BF), or 0 where none stands there.
char16_t SurrogateAt(std::string_view text, std::size_t i) {
    // `i` must not lie past the end, or the unsigned subtraction wraps. A second byte below 0xA0
    // after ED belongs to an ordinary character, U+D000 to U+D7FF.
    if (text.size() - i < 3 || Byte(text, i) != 0xED || Byte(text, i + 1) < 0xA0 ||
        !IsContinuation(Byte(text, i + 1)) || !IsContinuation(Byte(text, i + 2)))
        return 0;
    // ED A0 80 gives 0xD000 | 0x20 << 6 | 0 = 0xD800. No surrogate is 0, so 0 is free to mean
    // none.
    return static_cast<char16_t>(0xD000 | ((Byte(text, i + 1) & 0x3Fu) << 6) |
                                 (Byte(text, i + 2) & 0x3Fu));
}

void AppendSurrogate(std::string& out, char16_t unit) {
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

} // namespace

char32_t NextCharacter(std::string_view text, std::size_t& i) {
    // Needs `i` inside the text. The step past the lead byte comes first, so every early return
    // below leaves `i` moved by exactly one.
    const unsigned char lead = Byte(text, i++);
    if (lead < 0x80)
        return lead;
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and F5 and up only codes past U+10FFFF; they end
    // in the last branch, as stray continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1, code = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2, code = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    if (text.size() - i < length)
        return kReplacement;
    for (std::size_t k = 0; k < length; ++k) {
        if (!IsContinuation(Byte(text, i + k)))
            return kReplacement;
        code = (code << 6) | (Byte(text, i + k) & 0x3Fu);
    }
    // Refuses what has the right shape but a wrong value: E0 80 80 decodes to 0, below its minimum
    // of 0x800, and F4 90 80 80 to 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    i += length;
    return code;
}

bool IsUtf8WithLoneSurrogates(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (SurrogateAt(text, i) != 0) {
            i += 3;
            continue;
        }
        const std::size_t start = i;
        if (NextCharacter(text, i) == kReplacement && i - start == 1)
            return false;
    }
    return true;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        // U+FFFD from a one-byte step is an ill-formed sequence; a real one takes three.
        if (NextCharacter(text, i) == kReplacement && i - start == 1)
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t code) {
    auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6)), put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12)), put(0x80 | ((code >> 6) & 0x3F)), put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18)), put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F)), put(0x80 | (code & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, as no byte yields more than one unit: four bytes make two, an
    // ill-formed byte one.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (const char16_t unit = SurrogateAt(utf8, i)) {
            out.push_back(unit);
            i += 3;
            continue;
        }
        const char32_t code = NextCharacter(utf8, i);
        if (code < 0x10000) {
            out.push_back(static_cast<char16_t>(code));
            continue;
        }
        // U+1F600 less 0x10000 is 0xF600: the upper bits, 0x3D, give 0xD83D and the lower ten,
        // 0x200, give 0xDE00.
        out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // A high surrogate that ends the text or lacks a low one after it falls through and is
        // written alone.
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            AppendSurrogate(out, unit);
        else
            AppendUtf8(out, unit);
    }
    return out;
}

std::u16string FromUtf16LeBytes(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(Byte(bytes, 2 * i) | (Byte(bytes, 2 * i + 1) << 8));
    return units;
}

std::string ToUtf16LeBytes(std::u16string_view units) {
    std::string bytes(units.size() * 2, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

std::string_view CutAtCharacter(std::string_view utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes)
        return utf8;
    std::size_t end = maxBytes;
    // Reading at `end` stays in range because the text is longer than `maxBytes`. For 61 C3 A9 cut
    // at 2, A9 is a continuation byte, so the cut moves back to 1 and keeps only 61.
    while (end > 0 && IsContinuation(Byte(utf8, end)))
        --end;
    return utf8.substr(0, end);
}

} // namespace text_encoding
