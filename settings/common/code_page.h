#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the text of an 8-bit settings file crosses to and from the user's text (UTF-8 in this
// program). Veltrane reads such a file in the Windows ANSI code page of the user's language,
// so the same bytes must show here as the same characters, and a value the user leaves as
// it is must go back to the file byte for byte.
//
// Each platform provides UserCodePage in its code_page_locale.cpp (Linux: the locale's
// language; Windows: GetACP) and ToUtf8 and FromUtf8 in its code_page_convert.cpp (Linux:
// iconv; Windows: MultiByteToWideChar and WideCharToMultiByte with WC_NO_BEST_FIT_CHARS).
// common/code_page.cpp holds the rest.
namespace code_page {

// A Windows code page number: 1252 is Windows-1252, 1251 Windows-1251, 65001 UTF-8.
using CodePage = unsigned;

// The ANSI code page Windows uses for the user's language. On Windows that is GetACP();
// elsewhere it is the one Windows would choose for the language of the locale (LC_ALL,
// LC_CTYPE, LANG): 1250, 1251, 1253, 1254 or 1257 for the languages that use them,
// 1252 for every other language and for none.
[[nodiscard]] CodePage UserCodePage();

// The user's text for 8-bit text in `codePage`; never fails. In a single-byte code page
// every byte value stands for one character, so that FromUtf8 gives the same bytes back:
// a byte the code page leaves undefined gives the character Windows gives it, the C1
// control of the same value (Windows-1252 0x81 gives U+0081) or, for the five bytes that
// Windows maps into the private use area (Windows-1253 0xAA 0xD2 0xFF give U+F8F9 U+F8FA
// U+F8FB, Windows-1257 0xA1 0xA5 give U+F8FC U+F8FD), that character. (Where Windows runs
// with a multi-byte ANSI code page, an ill-formed sequence gives U+FFFD.)
[[nodiscard]] std::string ToUtf8(std::string_view bytes, CodePage codePage);

// What FromUtf8 gives: the bytes, or the first character the code page has no byte for.
struct Encoded {
    std::string bytes; // empty where `unrepresentable` is set
    std::optional<char32_t> unrepresentable;
};

// The bytes of UTF-8 `text` in `codePage`, exactly as ToUtf8 reads them back. A character
// the code page cannot hold is never replaced, neither by "?" nor by a look-alike (no best
// fit): the first such character is reported instead. `text` must be well-formed UTF-8 (an
// ill-formed sequence may be reported as U+FFFD).
[[nodiscard]] Encoded FromUtf8(std::string_view text, CodePage codePage);

// The code page as messages name it: "Windows-1252", "UTF-8", otherwise "code page 932".
std::string Name(CodePage codePage);

// A character as messages name it: "'€' (U+20AC)", "'😀' (U+1F600)"; a control character by
// its number alone: "U+0081".
std::string CharacterName(char32_t character);

} // namespace code_page
