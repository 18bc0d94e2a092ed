// The conversions between an 8-bit file's bytes and the user's text, in each Windows ANSI
// code page a user's language may select. Every platform's conversions must pass these.
#include "settings/common/code_page.h"
#include "settings/common/text_encoding.h"

#include <gtest/gtest.h>

namespace {

using code_page::CodePage;

// The tests below compare with fixed code pages, so they do not depend on the machine's own
// setting.
constexpr CodePage kCodePages[] = {1250, 1251, 1252, 1253, 1254, 1257};

// One string with each byte from 0x00 to 0xFF once; the int counter can reach 256 and end the
// loop, which an 8-bit one could not.
std::string AllByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count)
        text_encoding::NextCharacter(utf8, i);
    return count;
}

TEST(CodePage, GivesEveryByteValueACharacterThatGoesBackToIt) {
    const std::string bytes = AllByteValues();
    for (const CodePage codePage : kCodePages) {
        SCOPED_TRACE(codePage);
        const std::string text = code_page::ToUtf8(bytes, codePage);
        EXPECT_TRUE(text_encoding::IsUtf8(text));
        // With one character per byte and an exact way back, no two bytes can share a character.
        EXPECT_EQ(CharacterCount(text), 256u);
        const code_page::Encoded back = code_page::FromUtf8(text, codePage);
        EXPECT_FALSE(back.unrepresentable);
        EXPECT_EQ(back.bytes, bytes);
    }
}

// Bytes and the characters Windows reads them as, both ways.
TEST(CodePage, ReadsBytesAsWindowsDoes) {
    // Each row is checked in both directions. In the first, byte 0x80 becomes the three UTF-8
    // bytes of U+20AC and then a single byte again. Bytes that Windows leaves undefined still get
    // a character, so 0x81 gives U+0081 and nothing in a file is lost.
    const struct {
        const char* name;
        CodePage codePage;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"euro sign", 1252, "20 \x80", "20 \u20AC"},
        {"Latin-1 letters", 1252, "\xE9\xFF", "\u00E9\u00FF"},
        {"undefined bytes give C1 controls", 1252, "\x81\x8D\x8F\x90\x9D",
         "\u0081\u008D\u008F\u0090\u009D"},
        {"Polish", 1250, "z\xB3 \xB9\xEA\xBF", "z\u0142 \u0105\u0119\u017C"},
        {"Russian", 1251, "\xCD\xC4\xD1 20", "\u041D\u0414\u0421 20"},
        {"the one undefined byte of Windows-1251", 1251, "\x98", "\u0098"},
        {"Greek", 1253, "\xD6\xD0\xC1", "\u03A6\u03A0\u0391"},
        {"Greek bytes Windows maps to private use", 1253, "\xAA\xD2\xFF", "\uF8F9\uF8FA\uF8FB"},
        {"Turkish", 1254, "\xFE \xDD", "\u015F \u0130"},
        {"Lithuanian", 1257, "\xE2 \xF8", "\u0101 \u0173"},
        {"Baltic bytes Windows maps to private use", 1257, "\xA1\xA5", "\uF8FC\uF8FD"},
        {"ASCII and control bytes pass", 1257, "\x01\t 17,5%\x7F", "\x01\t 17,5%\x7F"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(code_page::ToUtf8(row.bytes, row.codePage), row.text);
        const code_page::Encoded encoded = code_page::FromUtf8(row.text, row.codePage);
        EXPECT_FALSE(encoded.unrepresentable);
        EXPECT_EQ(encoded.bytes, row.bytes);
    }
}

// No "?" and no look-alike: the first character without a byte of its own is named.
TEST(CodePage, NamesTheFirstCharacterItCannotHold) {
    // The rows turn on which characters own a byte. U+0080 has none in Windows-1252 because byte
    // 0x80 is the euro sign there, and U+00AA has none in Windows-1253 because byte 0xAA reads as
    // U+F8F9. In "the first of two", the euro sign and the 5 can be held, so U+2764 is named and
    // the later U+1F600 is not.
    const struct {
        const char* name;
        CodePage codePage;
        std::string text;
        char32_t missing;
    } cases[] = {
        {"Cyrillic in Windows-1252", 1252, "20 \u0420\u0443\u0431", 0x0420},
        {"Greek omega in Windows-1252", 1252, "\u03A9", 0x03A9},
        {"a letter Windows would best-fit to A", 1252, "\u0100", 0x0100},
        {"a C1 control whose byte is defined", 1252, "\u0080", 0x0080},
        {"Latin-1 letter in Windows-1251", 1251, "\u00E9", 0x00E9},
        {"the letter of a private-use byte", 1253, "\u00AA", 0x00AA},
        {"the first of two", 1250, "\u20AC5 \u2764\U0001F600", 0x2764},
        {"outside the basic plane", 1257, "\U0001F600", 0x1F600},
        {"the replacement character itself", 1254, "\uFFFD", 0xFFFD},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const code_page::Encoded encoded = code_page::FromUtf8(row.text, row.codePage);
        EXPECT_EQ(encoded.unrepresentable, std::optional<char32_t>(row.missing));
        // Nothing is handed back in part: the "20 " before the Cyrillic letters is dropped as
        // well.
        EXPECT_EQ(encoded.bytes, "");
    }
}

// Code points are padded to at least four hex digits, so 0x3B1 gives U+03B1 while 0x1F600 keeps
// its five. Control characters such as 0x1B appear by number alone, since quoting them would put
// an invisible character into the message.
TEST(CodePage, NamesCodePagesAndCharactersForMessages) {
    EXPECT_EQ(code_page::Name(1252), "Windows-1252");
    EXPECT_EQ(code_page::Name(65001), "UTF-8");
    EXPECT_EQ(code_page::Name(932), "code page 932");
    EXPECT_EQ(code_page::CharacterName(0x20AC), "'\u20AC' (U+20AC)");
    EXPECT_EQ(code_page::CharacterName(0x3B1), "'\u03B1' (U+03B1)");
    EXPECT_EQ(code_page::CharacterName(0x81), "U+0081");
    EXPECT_EQ(code_page::CharacterName(0x1B), "U+001B");
    EXPECT_EQ(code_page::CharacterName(0x1F600), "'\U0001F600' (U+1F600)");
}

} // namespace
