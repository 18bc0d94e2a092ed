#pragma once

// The INI rules of the Windows profile API written as plainly as they read: a whole file at
// a time, split into lines first, each line judged on its own, nothing fast. The tests and
// the fuzz targets compare the settings library's engine with it, whatever pieces the
// engine is fed in.
#include "settings/byte_change.h"
#include "settings/common/text_encoding.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini_reference {

template <class Char> using View = std::basic_string_view<Char>;
template <class Char> using Text = std::basic_string<Char>;

struct Line {
    std::size_t begin = 0; // its first unit
    std::size_t end = 0;   // where its ending starts
    std::size_t next = 0;  // just after its ending
};

template <class Char> Text<Char> Widen(std::string_view ascii) {
    return Text<Char>(ascii.begin(), ascii.end());
}

// CR LF, LF and a lone CR each end a line.
template <class Char> std::vector<Line> SplitLines(View<Char> text) {
    std::vector<Line> lines;
    for (std::size_t at = 0; at < text.size();) {
        Line line{at, at, at};
        while (line.end < text.size() && text[line.end] != '\n' && text[line.end] != '\r')
            ++line.end;
        line.next = line.end;
        if (line.end < text.size())
            line.next =
                text.substr(line.end, 2) == Widen<Char>("\r\n") ? line.end + 2 : line.end + 1;
        lines.push_back(line);
        at = line.next;
    }
    return lines;
}

template <class Char> bool IsBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

template <class Char> View<Char> Trim(View<Char> text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

template <class Char> Char LowerAscii(Char c) {
    return c >= 'A' && c <= 'Z' ? Char(c + 32) : c;
}

template <class Char> bool SameName(View<Char> a, View<Char> b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// What the rules read of a line: up to its first NUL.
template <class Char> View<Char> Content(View<Char> text, const Line& line) {
    const View<Char> content = text.substr(line.begin, line.end - line.begin);
    return content.substr(0, content.find(Char(0)));
}

// A header starts with '[' after blanks; its name runs to the first ']', trimmed.
template <class Char> std::optional<View<Char>> HeaderName(View<Char> content) {
    const View<Char> trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const View<Char> name = trimmed.substr(1);
    return Trim(name.substr(0, name.find(Char(']'))));
}

// A key line is no comment and splits at its first '='; where its '=' stands.
template <class Char> std::optional<std::size_t> KeyEquals(View<Char> content, View<Char> key) {
    const View<Char> trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    const std::size_t equals = content.find(Char('='));
    if (equals == View<Char>::npos || !SameName(Trim(content.substr(0, equals)), key))
        return std::nullopt;
    return equals;
}

// Blanks trimmed, then one pair of matching outer quotes removed.
template <class Char> Text<Char> ValueAsRead(View<Char> raw) {
    const View<Char> value = Trim(raw);
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return Text<Char>(quoted ? value.substr(1, value.size() - 2) : value);
}

// The first copy of the section, its last non-blank line and its first line of the key.
struct Found {
    std::optional<std::size_t> section;
    std::size_t lastNonBlank = 0;
    std::optional<std::size_t> keyLine;
    std::size_t equals = 0; // in the key line's content
};

template <class Char>
Found Find(View<Char> text, const std::vector<Line>& lines, View<Char> section, View<Char> key) {
    Found found;
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const auto name = HeaderName(Content(text, lines[i]));
        if (name && SameName(*name, section))
            break;
    }
    if (i == lines.size())
        return found;
    found.section = found.lastNonBlank = i;
    for (++i; i < lines.size() && !HeaderName(Content(text, lines[i])); ++i) {
        const View<Char> content = Content(text, lines[i]);
        if (const auto equals = KeyEquals(content, key)) {
            found.keyLine = i;
            found.equals = *equals;
            return found;
        }
        if (!Trim(content).empty())
            found.lastNonBlank = i;
    }
    return found;
}

template <class Char>
std::optional<Text<Char>> FindValue(View<Char> text, View<Char> section, View<Char> key) {
    const std::vector<Line> lines = SplitLines(text);
    const Found found = Find(text, lines, Trim(section), Trim(key));
    if (!found.keyLine)
        return std::nullopt;
    return ValueAsRead(Content(text, lines[*found.keyLine]).substr(found.equals + 1));
}

// The key's line keeps all up to the '=' and the blanks after it, unless the value brings
// blanks of its own; the rest up to the line's ending becomes the value.
template <class Char>
TextChange<Char> ReplaceValue(View<Char> text, const Line& line, std::size_t equals,
                              View<Char> value) {
    const View<Char> content = Content(text, line);
    std::size_t keep = equals + 1;
    while (!(value.size() > 0 && IsBlank(value.front())) && keep < content.size() &&
           IsBlank(content[keep]))
        ++keep;
    return {line.begin + keep, line.end - line.begin - keep, Text<Char>(value)};
}

// A new line ends as the file's first line does (CR LF where it has no ending), but a lone
// CR before a LF would join it: then the ending of the line before the new one.
template <class Char>
Text<Char> NewLineEnding(View<Char> text, const Line& before, const Text<Char>& eol) {
    const bool lineFeedFollows = before.next < text.size() && text[before.next] == '\n';
    if (eol != Widen<Char>("\r") || !lineFeedFollows)
        return eol;
    return text.substr(before.end, before.next - before.end) == Widen<Char>("\r\n")
               ? Widen<Char>("\r\n")
               : Widen<Char>("\n");
}

template <class Char>
TextChange<Char> Change(View<Char> text, View<Char> section, View<Char> key, View<Char> value) {
    section = Trim(section);
    key = Trim(key);
    const std::vector<Line> lines = SplitLines(text);
    const Found found = Find(text, lines, section, key);
    if (found.keyLine)
        return ReplaceValue(text, lines[*found.keyLine], found.equals, value);
    Text<Char> eol = Widen<Char>("\r\n");
    if (!lines.empty() && lines[0].next != lines[0].end)
        eol = Text<Char>(text.substr(lines[0].end, lines[0].next - lines[0].end));
    const Text<Char> entry = Text<Char>(key) + Char('=') + Text<Char>(value);
    if (found.section) {
        const Line& last = lines[found.lastNonBlank];
        const Text<Char> before = last.next == last.end ? eol : Text<Char>();
        return {last.next, 0, before + entry + NewLineEnding(text, last, eol)};
    }
    const bool needsEnding = !text.empty() && text.back() != '\n' && text.back() != '\r';
    return {text.size(), 0,
            (needsEnding ? eol : Text<Char>()) + Char('[') + Text<Char>(section) + Char(']') + eol +
                entry + eol};
}

// The same for a settings file's bytes: 8-bit, or UTF-16LE behind its mark, with names and
// values in UTF-8 and a found value cut to `maxBytes` (at a character in UTF-16LE).
inline bool IsUtf16Le(std::string_view file) {
    return file.starts_with(text_encoding::kUtf16LeMark);
}

inline std::optional<std::string> FileValue(std::string_view file, std::string_view section,
                                            std::string_view key, std::size_t maxBytes) {
    using namespace text_encoding;
    if (!IsUtf16Le(file)) {
        const auto value = FindValue<char>(file, section, key);
        return value ? std::optional<std::string>(value->substr(0, maxBytes)) : std::nullopt;
    }
    const auto value = FindValue<char16_t>(FromUtf16LeBytes(file.substr(2)), Utf8ToUtf16(section),
                                           Utf8ToUtf16(key));
    if (!value)
        return std::nullopt;
    return std::string(CutAtCharacter(Utf16ToUtf8(*value), maxBytes));
}

inline ByteChange FileChange(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view value) {
    using namespace text_encoding;
    if (!IsUtf16Le(file))
        return Change<char>(file, section, key, value);
    const TextChange<char16_t> change =
        Change<char16_t>(FromUtf16LeBytes(file.substr(2)), Utf8ToUtf16(section), Utf8ToUtf16(key),
                         Utf8ToUtf16(value));
    return {2 + 2 * change.offset, 2 * change.removed, ToUtf16LeBytes(change.inserted)};
}

} // namespace ini_reference
