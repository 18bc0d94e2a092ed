/*
 * Turns text into a form a terminal shows rather than obeys. ForStream is the gate: a stream that
 * is no terminal gets an unchanged copy, and otherwise Escaped walks the text once, settling ASCII
 * by its byte value and longer sequences by the character they decode to. What may not be shown
 * goes out as backslash escapes, so the result can be longer than the input.
 */
#include "cli/terminal_text.h"

#include "settings/user_text.h"

namespace terminal_text {
namespace {

// Always three digits, so a digit that follows in the text cannot be read as part of the escape:
// 0x1B gives 0, 3, 3.
void AppendOctal(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The C escapes `ls -b` writes; octal for the other control characters.
void AppendControl(std::string& out, unsigned char byte) {
    // The two strings run in parallel: a byte's index here picks its letter below.
    static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
    static constexpr std::string_view kLetters = "abtnvfr";
    const std::size_t named = kNamed.find(static_cast<char>(byte));
    if (named != std::string_view::npos) {
        out += '\\';
        out += kLetters[named];
        return;
    }
    AppendOctal(out, byte);
}

bool IsC1Control(char32_t character) {
    return character >= 0x80 && character < 0xA0;
}

// The bidi controls and the invisible spaces, joiners, separators and marks: a terminal
// shows them as nothing, or reorders what follows them ("\u202E02" can show as "20").
bool IsInvisibleOrReordering(char32_t character) {
    return character == 0x061C || (character >= 0x200B && character <= 0x200F) ||
           (character >= 0x2028 && character <= 0x202E) ||
           (character >= 0x2066 && character <= 0x2069) || character == 0xFEFF;
}

} // namespace

std::string Escaped(std::string_view text, bool terminalTakesUtf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Doubled so that a backslash and a "t" in the text stay distinct from an escaped tab.
        if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendControl(out, byte);
            ++i;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
        } else if (!terminalTakesUtf8) {
            AppendOctal(out, byte);
            ++i;
        } else {
            const std::size_t start = i;
            const char32_t character = user_text::NextCharacter(text, i);
            // A genuine U+FFFD takes three bytes in UTF-8, so the length tells it from a stray
            // byte.
            const bool illFormed = character == 0xFFFD && i - start == 1;
            if (!illFormed && !IsC1Control(character) && !IsInvisibleOrReordering(character)) {
                out.append(text.substr(start, i - start));
                continue;
            }
            // Each byte of the sequence is escaped: U+0085 (C2 85) becomes \302\205.
            for (std::size_t k = start; k < i; ++k)
                AppendOctal(out, static_cast<unsigned char>(text[k]));
        }
    }
    return out;
}

std::string ForStream(std::FILE* stream, std::string_view text) {
    if (!IsTerminal(stream))
        return std::string(text);
    return Escaped(text, TerminalTakesUtf8());
}

} // namespace terminal_text
