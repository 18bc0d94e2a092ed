#include "settings/common/line_diff.h"

#include <vector>

namespace line_diff {
namespace {

// As many unchanged lines either side as `diff -u` shows.
constexpr std::size_t kContext = 3;

template <class Char> bool IsLineEnd(Char c) {
    return c == Char('\n') || c == Char('\r');
}

// One line: its text runs from `begin` to `end`, its ending from `end` to `next`.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    bool HasEnd() const { return next != end; }
};

template <class Char> Line LineAt(std::basic_string_view<Char> text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size() && !IsLineEnd(text[end]))
        ++end;
    std::size_t next = end;
    if (end < text.size())
        next = text[end] == Char('\r') && end + 1 < text.size() && text[end + 1] == Char('\n')
                   ? end + 2
                   : end + 1;
    return {begin, end, next};
}

// Whether a line starts at `at`: not inside a line, nor between the CR and LF of a CRLF.
template <class Char> bool StartsLine(std::basic_string_view<Char> text, std::size_t at) {
    if (at == 0)
        return true;
    if (!IsLineEnd(text[at - 1]))
        return false;
    return !(text[at - 1] == Char('\r') && at < text.size() && text[at] == Char('\n'));
}

// Start of the line that holds `at` (or starts there).
template <class Char> std::size_t LineStartOf(std::basic_string_view<Char> text, std::size_t at) {
    while (!StartsLine(text, at))
        --at;
    return at;
}

// Start of the line before the one that starts at `lineStart` (> 0).
template <class Char>
std::size_t PreviousLineStart(std::basic_string_view<Char> text, std::size_t lineStart) {
    std::size_t end = lineStart - 1;
    if (text[end] == Char('\n') && end > 0 && text[end - 1] == Char('\r'))
        --end;
    return LineStartOf(text, end);
}

// How many lines end before `lineStart`.
template <class Char>
std::size_t LinesBefore(std::basic_string_view<Char> text, std::size_t lineStart) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < lineStart; at = LineAt(text, at).next)
        ++count;
    return count;
}

template <class Char> struct TextLine {
    std::basic_string_view<Char> text;
    bool hasEnd = true;
};

template <class Char>
void AppendLines(std::basic_string_view<Char> text, std::vector<TextLine<Char>>& lines) {
    for (std::size_t at = 0; at < text.size();) {
        const Line line = LineAt(text, at);
        lines.push_back({text.substr(line.begin, line.end - line.begin), line.HasEnd()});
        at = line.next;
    }
}

// "5" or "5,3", as `diff -u` numbers a hunk's lines; an empty range names the line before.
std::string Range(std::size_t linesBefore, std::size_t count) {
    if (count == 1)
        return std::to_string(linesBefore + 1);
    return std::to_string(count == 0 ? linesBefore : linesBefore + 1) + "," + std::to_string(count);
}

template <class Char>
void AppendHunkLines(std::string& out, char mark, const std::vector<TextLine<Char>>& lines,
                     const LineText<Char>& lineText) {
    for (const TextLine<Char>& line : lines) {
        out += mark;
        out += lineText(line.text);
        out += '\n';
        if (!line.hasEnd)
            out += "\\ No newline at end of file\n";
    }
}

} // namespace

template <class Char>
std::string Unified(std::basic_string_view<Char> text, std::size_t offset, std::size_t removed,
                    std::basic_string_view<Char> inserted, const std::string& label,
                    const LineText<Char>& lineText, std::size_t linesBeforeText) {
    if (inserted == text.substr(offset, removed))
        return {};
    // The whole lines the change touches, before and after it.
    const std::size_t first = LineStartOf(text, offset);
    const std::size_t changeEnd = offset + removed;
    std::size_t last = changeEnd;
    if (last < text.size() && !StartsLine(text, last))
        last = LineAt(text, LineStartOf(text, last)).next;
    std::basic_string<Char> after(text.substr(first, offset - first));
    after.append(inserted).append(text.substr(changeEnd, last - changeEnd));
    // Text inserted without an ending of its own runs on into the next line.
    while (last < text.size() && !after.empty() && !IsLineEnd(after.back())) {
        const std::size_t next = LineAt(text, last).next;
        after.append(text.substr(last, next - last));
        last = next;
    }

    std::vector<TextLine<Char>> leading, removedLines, addedLines, trailing;
    std::size_t contextStart = first;
    for (std::size_t n = 0; n < kContext && contextStart > 0; ++n)
        contextStart = PreviousLineStart(text, contextStart);
    AppendLines(text.substr(contextStart, first - contextStart), leading);
    AppendLines(text.substr(first, last - first), removedLines);
    AppendLines(std::basic_string_view<Char>(after), addedLines);
    for (std::size_t at = last; at < text.size() && trailing.size() < kContext;) {
        const Line line = LineAt(text, at);
        trailing.push_back({text.substr(line.begin, line.end - line.begin), line.HasEnd()});
        at = line.next;
    }

    const std::size_t linesBefore = linesBeforeText + LinesBefore(text, contextStart);
    const std::size_t context = leading.size() + trailing.size();
    std::string out = "--- " + label + "\n+++ " + label + "\n@@ -" +
                      Range(linesBefore, context + removedLines.size()) + " +" +
                      Range(linesBefore, context + addedLines.size()) + " @@\n";
    AppendHunkLines(out, ' ', leading, lineText);
    AppendHunkLines(out, '-', removedLines, lineText);
    AppendHunkLines(out, '+', addedLines, lineText);
    AppendHunkLines(out, ' ', trailing, lineText);
    return out;
}

template std::string Unified(std::string_view, std::size_t, std::size_t, std::string_view,
                             const std::string&, const LineText<char>&, std::size_t);
template std::string Unified(std::u16string_view, std::size_t, std::size_t, std::u16string_view,
                             const std::string&, const LineText<char16_t>&, std::size_t);

} // namespace line_diff
