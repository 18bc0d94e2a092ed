#include "settings/common/entry_scan.h"

#include "settings/common/header_hunt.h"
#include "settings/common/ini_rules.h"
#include "settings/common/unit_runs.h"

namespace ini_engine {
namespace {

using unit_runs::npos;

// Where the text's whole lines end: after its last LF, or after its last CR unless that
// is the text's last unit (its LF may yet come); `from` where no line ends before.
template <class Char>
std::size_t WholeLinesEnd(std::basic_string_view<Char> text, std::size_t from, bool ended) {
    if (ended)
        return text.size();
    std::size_t end = text.size();
    if (end > from && text[end - 1] == Char('\r'))
        --end;
    const std::size_t after = unit_runs::AfterLastLineEnd(text, from, end);
    return after == npos ? from : after;
}

// The first '[' in text[from, to) that may open a header naming `section`, or `to`.
template <class Char>
std::size_t NextBracket(std::basic_string_view<Char> text, std::size_t from, std::size_t to,
                        std::basic_string_view<Char> section) {
    if constexpr (sizeof(Char) == 1) {
        return header_hunt::NextLikelyHeader(text, from, to, section);
    } else {
        const std::size_t bracket = unit_runs::FindUnit(text.substr(0, to), Char('['), from);
        return bracket == npos ? to : bracket;
    }
}

// The start of the line of the '[' at `bracket` where only blanks stand before it on its
// line, or npos; `lineStart` is where a line starts at or before it.
template <class Char>
std::size_t LineStartBefore(std::basic_string_view<Char> text, std::size_t lineStart,
                            std::size_t bracket) {
    std::size_t start = bracket;
    while (start > lineStart && ini_rules::IsBlank(text[start - 1]))
        --start;
    return (start == lineStart || ini_rules::IsLineEnd(text[start - 1])) ? start : npos;
}

template <class Char> std::basic_string<Char> EndingOf(const LineFacts<Char>& line) {
    if (line.crlf)
        return ini_rules::Widen<Char>("\r\n");
    return line.HasEnding() ? std::basic_string<Char>(1, line.ending) : std::basic_string<Char>();
}

} // namespace

template <class Char>
EntryScan<Char>::EntryScan(std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                           std::size_t valueKeep)
    : judge_(ini_rules::TrimBlanks(section), ini_rules::TrimBlanks(key), valueKeep) {}

template <class Char> bool EntryScan<Char>::Advance(std::basic_string_view<Char> text, bool ended) {
    if (done_)
        return true;
    base_ += searched_; // the text now starts where the searched units ended
    NoteTextEnd(text);
    std::size_t at = 0;
    while (!done_) {
        if (!lineOpen_) {
            at = NextLineToJudge(text, at, ended);
            if (at == text.size())
                break;
            judge_.Start(base_ + at);
            lineOpen_ = true;
        }
        at += judge_.Take(text.substr(at), ended);
        if (!judge_.Done())
            break;
        lineOpen_ = false;
        TakeLine(judge_.Facts());
    }
    searched_ = at;
    done_ = done_ || ended; // a text that ended without the key: where it would go is known
    return done_;
}

template <class Char> void EntryScan<Char>::PassNuls(std::size_t count) {
    if (done_ || count == 0)
        return;
    base_ += searched_;
    searched_ = 0;
    if (!lineOpen_) {
        judge_.Start(base_);
        lineOpen_ = true;
    }
    judge_.TakeNuls(count);
    base_ += count;
    place_.textSize = base_;
    place_.endsWithLineEnd = false;
}

template <class Char> void EntryScan<Char>::NoteTextEnd(std::basic_string_view<Char> text) {
    if (text.empty())
        return;
    place_.textSize = base_ + text.size();
    place_.endsWithLineEnd = ini_rules::IsLineEnd(text.back());
}

// Every line of the section is judged, and the text's first line; before the section only
// its header matters, so the line judged next is one that a hunt says may be it (or the
// line the text ends in, which may go on in the next piece).
template <class Char>
std::size_t EntryScan<Char>::NextLineToJudge(std::basic_string_view<Char> text, std::size_t at,
                                             bool ended) const {
    if (inSection_ || !firstLineSeen_)
        return at;
    const std::size_t to = WholeLinesEnd(text, at, ended);
    const std::size_t line = LikelyHeaderLine(text, at, to);
    return line != npos ? line : to;
}

// The start of the first line in text[at, to) (`at` being a line start) that may be the
// section's header, or npos.
template <class Char>
std::size_t EntryScan<Char>::LikelyHeaderLine(std::basic_string_view<Char> text, std::size_t at,
                                              std::size_t to) const {
    for (std::size_t from = at; from < to;) {
        const std::size_t bracket = NextBracket(text, from, to, judge_.Section());
        if (bracket == to)
            return npos;
        if (const std::size_t start = LineStartBefore(text, at, bracket); start != npos)
            return start;
        from = bracket + 1;
    }
    return npos;
}

// Only the first copy of the section is searched, and in it the first line of the key.
template <class Char> void EntryScan<Char>::TakeLine(const LineFacts<Char>& line) {
    NoteFirstLine(line);
    if (!inSection_) {
        if (line.namesSection) {
            inSection_ = true;
            place_.sectionFound = true;
            InsertAfter(line);
        }
        return;
    }
    if (line.begin == place_.insertAt)
        place_.lineFeedAtInsert = line.StartsWithLineFeed();
    if (line.header)
        done_ = true;
    else if (line.key)
        TakeKey(line);
    else if (line.nonBlank)
        InsertAfter(line);
}

template <class Char> void EntryScan<Char>::NoteFirstLine(const LineFacts<Char>& line) {
    if (firstLineSeen_)
        return;
    firstLineSeen_ = true;
    place_.firstLineEnding = EndingOf(line);
}

template <class Char> void EntryScan<Char>::InsertAfter(const LineFacts<Char>& line) {
    place_.insertAt = line.next;
    place_.insertNeedsLineEnd = !line.HasEnding();
    place_.insertAfterCrlf = line.crlf;
    place_.lineFeedAtInsert = false;
}

template <class Char> void EntryScan<Char>::TakeKey(const LineFacts<Char>& line) {
    place_.keyFound = true;
    place_.valueStart = line.valueStart;
    place_.valueBlanks = line.valueBlanks;
    place_.lineEnd = line.end;
    value_ = line.value;
    done_ = true;
}

template class EntryScan<char>;
template class EntryScan<char16_t>;

} // namespace ini_engine
