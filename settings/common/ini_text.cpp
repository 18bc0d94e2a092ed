#include "settings/common/ini_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ini_text {
namespace {

constexpr std::size_t npos = std::string_view::npos;

template <class Char> bool IsBlank(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\v');
}

template <class Char> bool IsLineEnd(Char c) {
    return c == Char('\n') || c == Char('\r');
}

template <class Char> Char LowerAscii(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c;
}

// The one place where names are compared: ASCII letters without regard to case,
// every other code unit exactly.
template <class Char>
bool NamesMatch(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Char x, Char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

template <class Char>
std::size_t FindUnit(std::basic_string_view<Char> text, Char c, std::size_t from) {
    if constexpr (sizeof(Char) == 1) {
        if (from >= text.size())
            return npos;
        const void* hit = std::memchr(text.data() + from, c, text.size() - from);
        return hit ? static_cast<std::size_t>(static_cast<const Char*>(hit) - text.data()) : npos;
    } else {
        return text.find(c, from);
    }
}

// One line of the file, as offsets into the text. A NUL ends what the rules read of it,
// but the line itself runs on to its line ending.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0; // first NUL, or `end`
    std::size_t end = 0;        // where the line ending starts
    std::size_t next = 0;       // start of the following line
    bool HasLineEnd() const { return next != end; }
};

// The first CR or LF at or after `from`, or npos. Both are looked for in windows that
// double in size: a file that uses only one of them must not send every line's search for
// the other to the end of the text, which would make reading a section quadratic.
template <class Char> std::size_t FindLineEnd(std::basic_string_view<Char> text, std::size_t from) {
    for (std::size_t window = 256; from < text.size(); window *= 2) {
        const std::basic_string_view<Char> part =
            text.substr(0, std::min(text.size(), from + window));
        const std::size_t lf = FindUnit(part, Char('\n'), from);
        const std::size_t cr =
            FindUnit(part.substr(0, std::min(lf, part.size())), Char('\r'), from);
        if (lf != npos || cr != npos)
            return std::min(lf, cr);
        from = part.size();
    }
    return npos;
}

template <class Char> Line LineAt(std::basic_string_view<Char> text, std::size_t begin) {
    Line line;
    line.begin = begin;
    const std::size_t end = std::min(FindLineEnd(text, begin), text.size());
    line.end = end;
    line.next = end;
    if (end < text.size())
        line.next =
            (text[end] == Char('\r') && end + 1 < text.size() && text[end + 1] == Char('\n'))
                ? end + 2
                : end + 1;
    const std::size_t nul = FindUnit(text.substr(0, end), Char('\0'), begin);
    line.contentEnd = nul == npos ? end : nul;
    return line;
}

template <class Char>
std::basic_string_view<Char> Content(std::basic_string_view<Char> text, const Line& line) {
    return text.substr(line.begin, line.contentEnd - line.begin);
}

template <class Char> std::size_t FirstNonBlank(std::basic_string_view<Char> content) {
    std::size_t i = 0;
    while (i < content.size() && IsBlank(content[i]))
        ++i;
    return i;
}

// The section name of a header line, or nullopt where the line is no header.
template <class Char>
std::optional<std::basic_string_view<Char>> HeaderName(std::basic_string_view<Char> content) {
    const std::size_t open = FirstNonBlank(content);
    if (open == content.size() || content[open] != Char('['))
        return std::nullopt;
    std::basic_string_view<Char> name = content.substr(open + 1);
    name = name.substr(0, name.find(Char(']')));
    return TrimBlanks(name);
}

// Start of the header line whose '[' is at `bracket` (only blanks stand before it on its
// line), or npos where that '[' opens no header.
template <class Char>
std::size_t HeaderLineStart(std::basic_string_view<Char> text, std::size_t bracket) {
    std::size_t start = bracket;
    while (start > 0 && IsBlank(text[start - 1]))
        --start;
    return (start == 0 || IsLineEnd(text[start - 1])) ? start : npos;
}

// Where HeaderName's reading of a header name stops: the first ']', NUL or line ending.
template <class Char> bool EndsHeaderName(Char c) {
    return c == Char(']') || c == Char('\0') || IsLineEnd(c);
}

// Whether the header whose '[' is at `bracket` names `section` (already trimmed), read as
// HeaderName and NamesMatch would read it. Compares in place and gives up at the first
// differing letter, so that passing over the many other headers of a large file stays cheap.
template <class Char>
bool HeaderNames(std::basic_string_view<Char> text, std::size_t bracket,
                 std::basic_string_view<Char> section) {
    std::size_t at = bracket + 1;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    for (const Char wanted : section) {
        if (at == text.size() || EndsHeaderName(text[at]) ||
            LowerAscii(text[at]) != LowerAscii(wanted))
            return false;
        ++at;
    }
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at == text.size() || EndsHeaderName(text[at]);
}

// Where a key line's value starts: just after its first '='. nullopt for a comment, a
// header, or a line without '='.
template <class Char>
std::optional<std::size_t> KeyLineValueStart(std::basic_string_view<Char> content,
                                             std::basic_string_view<Char> key) {
    const std::size_t first = FirstNonBlank(content);
    if (first == content.size() || content[first] == Char(';') || content[first] == Char('['))
        return std::nullopt;
    const std::size_t equals = content.find(Char('='), first);
    if (equals == npos || !NamesMatch(TrimBlanks(content.substr(first, equals - first)), key))
        return std::nullopt;
    return equals + 1;
}

// What a search of the first copy of a section found.
struct Location {
    std::size_t sectionHeader = npos; // line start of the section's header
    std::size_t insertAt = npos;      // just after the section's last non-blank line
    bool insertNeedsLineEnd = false;  // that line is the file's last and has no ending
    std::optional<Line> keyLine;      // the first line holding the key
    std::size_t valueStart = 0;       // offset just after that line's '='
};

#if defined(__SSE2__)
// A large file has a '[' every few lines, and a memchr call or a mispredicted branch per
// '[' costs more than reading the bytes. Yet the '[' of a header naming the section is
// followed by a blank or by the name's first character, which rules out almost every other
// '[': this compares 64 bytes at a time for both, so that only likely headers come out.
class HeaderHunt {
public:
    explicit HeaderHunt(char nameStart)
        : caseBit_(_mm_set1_epi8(CaseBit(nameStart))),
          nameStart_(_mm_set1_epi8(static_cast<char>(nameStart | CaseBit(nameStart)))) {}

    // One bit per byte of the 64 at `block`, set where a '[' may open the header; the byte
    // after the 64 must be readable too.
    std::uint64_t Candidates(const char* block) const {
        __m128i brackets[4];
        for (int part = 0; part < 4; ++part)
            brackets[part] = _mm_cmpeq_epi8(Load(block + 16 * part), _mm_set1_epi8('['));
        // Many blocks hold no '[' at all, and one test passes over them.
        const __m128i any = _mm_or_si128(_mm_or_si128(brackets[0], brackets[1]),
                                         _mm_or_si128(brackets[2], brackets[3]));
        if (_mm_movemask_epi8(any) == 0)
            return 0;
        std::uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i hits = _mm_and_si128(brackets[part], MayOpenName(block + 16 * part + 1));
            mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))}
                    << (16 * part);
        }
        return mask;
    }

private:
    // Letters match in either case: their two cases differ in this bit alone.
    static char CaseBit(char c) {
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? char(0x20) : char(0);
    }

    static __m128i Load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }

    // Bytes that may follow the '[': the name's first character, or any byte up to the space,
    // which takes in the blanks (and a few others, which the exact check then turns away).
    __m128i MayOpenName(const char* at) const {
        const __m128i bytes = Load(at);
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        return _mm_or_si128(low, _mm_cmpeq_epi8(_mm_or_si128(bytes, caseBit_), nameStart_));
    }

    __m128i caseBit_;
    __m128i nameStart_;
};

// Where the 64-byte blocks from `from` end that each have a byte after them.
std::size_t BlocksEnd(std::size_t from, std::size_t size) {
    return size < from + 65 ? from : from + (size - from - 1) / 64 * 64;
}

// The first likely header in the blocks from `from` to `end` that `accept` takes, or npos.
template <class Accept>
std::size_t HuntBlocks(std::string_view text, std::size_t from, std::size_t end, char nameStart,
                       Accept accept) {
    const HeaderHunt hunt(nameStart);
    for (std::size_t at = from; at < end; at += 64) {
        for (std::uint64_t mask = hunt.Candidates(text.data() + at); mask != 0; mask &= mask - 1) {
            const std::size_t bracket = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (accept(bracket))
                return bracket;
        }
    }
    return npos;
}
#endif

// The first '[' from `from` on that `accept` takes as the header of `section`, or npos.
template <class Char, class Accept>
std::size_t FindHeaderWhere(std::basic_string_view<Char> text, std::size_t from,
                            std::basic_string_view<Char> section, Accept accept) {
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
        if (!section.empty()) {
            const std::size_t end = BlocksEnd(from, text.size());
            if (const std::size_t bracket = HuntBlocks(text, from, end, section.front(), accept);
                bracket != npos)
                return bracket;
            from = end;
        }
    }
#endif
    for (std::size_t bracket = FindUnit(text, Char('['), from); bracket != npos;
         bracket = FindUnit(text, Char('['), bracket + 1)) {
        if (accept(bracket))
            return bracket;
    }
    return npos;
}

template <class Char>
Location Locate(std::basic_string_view<Char> text, std::basic_string_view<Char> section,
                std::basic_string_view<Char> key) {
    Location found;
    found.sectionHeader = FindSectionFrom(text, 0, section);
    if (found.sectionHeader == npos)
        return found;
    Line line = LineAt(text, found.sectionHeader);
    found.insertAt = line.next;
    found.insertNeedsLineEnd = !line.HasLineEnd();
    while (line.HasLineEnd() && line.next < text.size()) {
        line = LineAt(text, line.next);
        const std::basic_string_view<Char> content = Content(text, line);
        if (HeaderName(content))
            break;
        if (const auto valueStart = KeyLineValueStart(content, key)) {
            found.keyLine = line;
            found.valueStart = line.begin + *valueStart;
            return found;
        }
        if (FirstNonBlank(content) < content.size()) {
            found.insertAt = line.next;
            found.insertNeedsLineEnd = !line.HasLineEnd();
        }
    }
    return found;
}

template <class Char> std::basic_string_view<Char> Unquote(std::basic_string_view<Char> value) {
    if (value.size() >= 2 && (value.front() == Char('"') || value.front() == Char('\'')) &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The line ending the file already uses: that of its first line, CRLF where it has none.
template <class Char> std::basic_string<Char> LineEnding(std::basic_string_view<Char> text) {
    const Line first = LineAt(text, 0);
    if (!first.HasLineEnd())
        return {Char('\r'), Char('\n')};
    return std::basic_string<Char>(text.substr(first.end, first.next - first.end));
}

// The ending for a line inserted at `at`: the file's own, unless that is a lone CR and a
// LF follows, which together would read as one CRLF and swallow the next line; then the
// ending of the line before, which cannot be a lone CR as a LF follows it.
template <class Char>
std::basic_string<Char> InsertedLineEnding(std::basic_string_view<Char> text, std::size_t at,
                                           std::basic_string<Char> eol) {
    if (eol.back() != Char('\r') || at >= text.size() || text[at] != Char('\n'))
        return eol;
    const bool crlf = at >= 2 && text[at - 2] == Char('\r') && text[at - 1] == Char('\n');
    return crlf ? eol + Char('\n') : std::basic_string<Char>(1, Char('\n'));
}

template <class Char> std::basic_string<Char> Widen(std::string_view ascii) {
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

template <class Char>
std::basic_string<Char> EntryLine(std::basic_string_view<Char> key,
                                  std::basic_string_view<Char> value) {
    std::basic_string<Char> line(key);
    line += Char('=');
    line += value;
    return line;
}

// The value of a key line: trimmed of blanks, then one pair of matching outer quotes removed.
template <class Char>
std::basic_string<Char> ValueOf(std::basic_string_view<Char> text, const Line& keyLine,
                                std::size_t valueStart) {
    return ValueAsRead(text.substr(valueStart, keyLine.contentEnd - valueStart));
}

} // namespace

template <class Char> std::basic_string<Char> ValueAsRead(std::basic_string_view<Char> stored) {
    return std::basic_string<Char>(Unquote(TrimBlanks(stored)));
}

template <class Char> std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
    const std::size_t first = FirstNonBlank(text);
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Headers are few beside the other lines of a large file, so this hunts for '[' and checks
// each header's name in place: measuring every header line would cost more than the hunt.
template <class Char>
std::size_t FindSectionFrom(std::basic_string_view<Char> text, std::size_t from,
                            std::basic_string_view<Char> section) {
    std::size_t start = npos;
    const std::size_t bracket = FindHeaderWhere(text, from, section, [&](std::size_t at) {
        start = HeaderLineStart(text, at);
        return start != npos && HeaderNames(text, at, section);
    });
    return bracket == npos ? npos : start;
}

template <class Char>
std::optional<std::basic_string<Char>> FindValue(std::basic_string_view<Char> text,
                                                 std::basic_string_view<Char> section,
                                                 std::basic_string_view<Char> key) {
    const Location found = Locate(text, TrimBlanks(section), TrimBlanks(key));
    if (!found.keyLine)
        return std::nullopt;
    return ValueOf(text, *found.keyLine, found.valueStart);
}

template <class Char>
std::size_t NextLineStart(std::basic_string_view<Char> text, std::size_t lineStart) {
    return LineAt(text, lineStart).next;
}

// The walk of Locate without its bookkeeping for writes, able to stop where the text does.
template <class Char>
KeySearch<Char> FindKeyFrom(std::basic_string_view<Char> text, std::size_t lineStart,
                            std::basic_string_view<Char> key) {
    KeySearch<Char> search;
    for (search.resumeAt = lineStart; search.resumeAt < text.size();) {
        const Line line = LineAt(text, search.resumeAt);
        const std::basic_string_view<Char> content = Content(text, line);
        if (HeaderName(content)) {
            search.sectionEnded = true;
            return search;
        }
        if (const auto valueStart = KeyLineValueStart(content, key)) {
            search.value = ValueOf(text, line, line.begin + *valueStart);
            return search;
        }
        search.resumeAt = line.next;
    }
    return search;
}

template <class Char>
Splice<Char> ValueSplice(std::basic_string_view<Char> text, std::basic_string_view<Char> section,
                         std::basic_string_view<Char> key, std::basic_string_view<Char> value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    const Location found = Locate(text, section, key);
    if (found.keyLine) {
        // Keep the key's spelling, the '=' and the blanks after it; replace the rest. A value
        // that starts with blanks brings its own: kept blanks would pile up on every write.
        std::size_t keep = found.valueStart;
        while (keep < found.keyLine->contentEnd && IsBlank(text[keep]) &&
               (value.empty() || !IsBlank(value.front())))
            ++keep;
        return {keep, found.keyLine->end - keep, std::basic_string<Char>(value)};
    }
    const std::basic_string<Char> eol = LineEnding(text);
    Splice<Char> splice;
    if (found.sectionHeader != npos) {
        splice.offset = found.insertAt;
        if (found.insertNeedsLineEnd)
            splice.inserted.append(eol);
        splice.inserted.append(EntryLine(key, value))
            .append(InsertedLineEnding(text, found.insertAt, eol));
        return splice;
    }
    splice.offset = text.size();
    if (!text.empty() && !IsLineEnd(text.back()))
        splice.inserted.append(eol);
    splice.inserted.append(Widen<Char>("[")).append(section).append(Widen<Char>("]")).append(eol);
    splice.inserted.append(EntryLine(key, value)).append(eol);
    return splice;
}

#define INI_TEXT_INSTANTIATE(Char)                                                                 \
    template std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char>);                \
    template std::size_t FindSectionFrom(std::basic_string_view<Char>, std::size_t,                \
                                         std::basic_string_view<Char>);                            \
    template std::size_t NextLineStart(std::basic_string_view<Char>, std::size_t);                 \
    template KeySearch<Char> FindKeyFrom(std::basic_string_view<Char>, std::size_t,                \
                                         std::basic_string_view<Char>);                            \
    template std::basic_string<Char> ValueAsRead(std::basic_string_view<Char>);                    \
    template std::optional<std::basic_string<Char>> FindValue(                                     \
        std::basic_string_view<Char>, std::basic_string_view<Char>, std::basic_string_view<Char>); \
    template Splice<Char> ValueSplice(std::basic_string_view<Char>, std::basic_string_view<Char>,  \
                                      std::basic_string_view<Char>, std::basic_string_view<Char>);
INI_TEXT_INSTANTIATE(char)
INI_TEXT_INSTANTIATE(char16_t)

} // namespace ini_text
