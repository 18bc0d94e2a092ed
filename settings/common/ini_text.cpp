#include "settings/common/ini_text.h"

#include "settings/ascii_case.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__linux__)
#include <immintrin.h>
#endif

namespace ini_text {
namespace {

constexpr std::size_t npos = std::string_view::npos;

template <class Char> bool IsBlank(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\v');
}

#if defined(__SSE2__)
// Whether all 16 bytes at `at` are blanks.
bool SixteenBlanks(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\v')));
    return _mm_movemask_epi8(blanks) == 0xFFFF;
}
#endif

// The first unit at or after `from` that is no blank, or text.size(). A line of blanks
// may be as long as the file, so they pass 16 at a time where the processor allows.
template <class Char> std::size_t SkipBlanks(std::basic_string_view<Char> text, std::size_t from) {
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
        while (from + 16 <= text.size() && SixteenBlanks(text.data() + from))
            from += 16;
    }
#endif
    while (from < text.size() && IsBlank(text[from]))
        ++from;
    return from;
}

// Just after the last unit of text[from, to) that is no blank, or `from`.
template <class Char>
std::size_t AfterLastNonBlank(std::basic_string_view<Char> text, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
        while (to >= from + 16 && SixteenBlanks(text.data() + to - 16))
            to -= 16;
    }
#endif
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return to;
}

template <class Char> bool IsLineEnd(Char c) {
    return c == Char('\n') || c == Char('\r');
}

using ascii_case::Lower;

// Where whole names are compared: ASCII letters without regard to case, every other code
// unit exactly.
template <class Char>
bool NamesMatch(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return ascii_case::Equal(a, b);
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
        if (at == text.size() || EndsHeaderName(text[at]) || Lower(text[at]) != Lower(wanted))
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
std::size_t HuntBlocksSse2(std::string_view text, std::size_t from, std::size_t end, char nameStart,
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

#if defined(__x86_64__) && defined(__linux__)
#define INI_TEXT_AVX2 1
// The same hunt 32 bytes at a time, for processors that have AVX2: most of a large file is
// passed over here, and half the instructions per block bring the read close to its floor.
__attribute__((target("avx2"))) inline __m256i Load32(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// As HeaderHunt::MayOpenName: the name's first character, or any byte up to the space.
__attribute__((target("avx2"))) inline __m256i MayOpenName32(const char* at, __m256i caseBits,
                                                             __m256i start) {
    const __m256i bytes = Load32(at);
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(' ')), bytes);
    return _mm256_or_si256(low, _mm256_cmpeq_epi8(_mm256_or_si256(bytes, caseBits), start));
}

template <class Accept>
__attribute__((target("avx2"))) std::size_t HuntBlocksAvx2(std::string_view text, std::size_t from,
                                                           std::size_t end, char nameStart,
                                                           Accept accept) {
    const char caseBit =
        ((nameStart | 0x20) >= 'a' && (nameStart | 0x20) <= 'z') ? char(0x20) : char(0);
    const __m256i caseBits = _mm256_set1_epi8(caseBit);
    const __m256i start = _mm256_set1_epi8(static_cast<char>(nameStart | caseBit));
    const __m256i open = _mm256_set1_epi8('[');
    for (std::size_t at = from; at < end; at += 64) {
        const char* block = text.data() + at;
        const __m256i first = _mm256_cmpeq_epi8(Load32(block), open);
        const __m256i second = _mm256_cmpeq_epi8(Load32(block + 32), open);
        const __m256i any = _mm256_or_si256(first, second);
        if (_mm256_testz_si256(any, any))
            continue;
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(first, MayOpenName32(block + 1, caseBits, start))));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(second, MayOpenName32(block + 33, caseBits, start))));
        for (std::uint64_t mask = low | std::uint64_t{high} << 32; mask != 0; mask &= mask - 1) {
            const std::size_t bracket = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (accept(bracket))
                return bracket;
        }
    }
    return npos;
}
#endif

template <class Accept>
std::size_t HuntBlocks(std::string_view text, std::size_t from, std::size_t end, char nameStart,
                       Accept accept) {
#if defined(INI_TEXT_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return HuntBlocksAvx2(text, from, end, nameStart, accept);
#endif
    return HuntBlocksSse2(text, from, end, nameStart, accept);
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

// The ending for a line inserted at the place: the file's own, unless that is a lone CR and
// a LF follows, which together would read as one CRLF and swallow the next line; then the
// ending of the line before, which cannot be a lone CR as a LF follows it.
template <class Char>
std::basic_string<Char> InsertedLineEnding(const EntryPlace<Char>& place,
                                           std::basic_string<Char> eol) {
    if (eol.back() != Char('\r') || !place.lineFeedAtInsert)
        return eol;
    return place.insertAfterCrlf ? eol + Char('\n') : std::basic_string<Char>(1, Char('\n'));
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
EntryPlace<Char> PlaceOf(std::basic_string_view<Char> text, std::basic_string_view<Char> section,
                         std::basic_string_view<Char> key) {
    EntryPlace<Char> place;
    place.textSize = text.size();
    place.endsWithLineEnd = !text.empty() && IsLineEnd(text.back());
    const Line first = LineAt(text, 0);
    place.firstLineEnding = text.substr(first.end, first.next - first.end);
    const Location found = Locate(text, section, key);
    if (found.keyLine) {
        place.keyFound = true;
        place.valueStart = found.valueStart;
        std::size_t keep = found.valueStart;
        while (keep < found.keyLine->contentEnd && IsBlank(text[keep]))
            ++keep;
        place.valueBlanks = keep - found.valueStart;
        place.lineEnd = found.keyLine->end;
    } else if (found.sectionHeader != npos) {
        const std::size_t at = found.insertAt;
        place.sectionFound = true;
        place.insertAt = at;
        place.insertNeedsLineEnd = found.insertNeedsLineEnd;
        place.insertAfterCrlf = at >= 2 && text[at - 2] == Char('\r') && text[at - 1] == Char('\n');
        place.lineFeedAtInsert = at < text.size() && text[at] == Char('\n');
    }
    return place;
}

template <class Char>
TextChange<Char> SpliceAt(const EntryPlace<Char>& place, std::basic_string_view<Char> section,
                          std::basic_string_view<Char> key, std::basic_string_view<Char> value) {
    if (place.keyFound) {
        // Keep the key's spelling, the '=' and the blanks after it; replace the rest. A value
        // that starts with blanks brings its own: kept blanks would pile up on every write.
        const bool ownBlanks = !value.empty() && IsBlank(value.front());
        const std::size_t keep = place.valueStart + (ownBlanks ? 0 : place.valueBlanks);
        return {keep, place.lineEnd - keep, std::basic_string<Char>(value)};
    }
    const std::basic_string<Char> eol =
        place.firstLineEnding.empty() ? Widen<Char>("\r\n") : place.firstLineEnding;
    TextChange<Char> splice;
    if (place.sectionFound) {
        splice.offset = place.insertAt;
        if (place.insertNeedsLineEnd)
            splice.inserted.append(eol);
        splice.inserted.append(EntryLine(key, value)).append(InsertedLineEnding(place, eol));
        return splice;
    }
    splice.offset = place.textSize;
    if (place.textSize != 0 && !place.endsWithLineEnd)
        splice.inserted.append(eol);
    splice.inserted.append(Widen<Char>("[")).append(section).append(Widen<Char>("]")).append(eol);
    splice.inserted.append(EntryLine(key, value)).append(eol);
    return splice;
}

template <class Char>
TextChange<Char> ValueSplice(std::basic_string_view<Char> text,
                             std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                             std::basic_string_view<Char> value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    return SpliceAt(PlaceOf(text, section, key), section, key, value);
}

// ---- The search over text that passes a piece at a time ----

// One line as EntryScan walks past it: its place in the whole text and what the rules make
// of it there. Only a line holding the key keeps any of its text, the value.
template <class Char> struct EntryScan<Char>::LineFacts {
    std::size_t begin = 0;
    std::size_t end = 0;  // where the line's ending starts
    std::size_t next = 0; // start of the following line
    bool crlf = false;    // the ending is CR LF
    Char ending{};        // the ending's first unit, where it has one
    bool startsWithLineFeed = false;
    bool namesSection = false; // a header naming the section (judged while hunting for it)
    bool header = false;
    bool nonBlank = false;
    bool key = false; // the key's line: the fields below count
    std::size_t valueStart = 0;
    std::size_t valueBlanks = 0;
    std::basic_string<Char> value; // trimmed, unquoted, cut to `valueKeep`
};

// The judge of a line too long to wait for: it reads the line's units as they arrive, in
// order, and keeps no more of them than the value's first units. It reaches the verdicts
// the whole-text functions reach (HeaderNames, HeaderName, KeyLineValueStart, ValueOf),
// one unit at a time where a unit may decide something, and in bulk past what cannot:
// the rest of a line already judged, and the middle of a value.
template <class Char> class EntryScan<Char>::LongLine {
public:
    LongLine(std::size_t begin, std::basic_string_view<Char> section,
             std::basic_string_view<Char> key, std::size_t valueKeep)
        : section_(section), key_(key), valueKeep_(valueKeep), at_(begin) {
        facts_.begin = begin;
    }

    // Takes the units of the line that follow those taken before: up to and with its
    // ending, or all of them. A CR that the units end with is left for the next call, as
    // the unit after it tells whether a LF belongs to it, unless the text ends there.
    std::size_t Take(std::basic_string_view<Char> units, bool ended) {
        std::size_t i = 0;
        while (i < units.size()) {
            const Char unit = units[i];
            if (IsLineEnd(unit)) {
                if (unit == Char('\r') && i + 1 == units.size() && !ended)
                    break;
                const bool crlf =
                    unit == Char('\r') && i + 1 < units.size() && units[i + 1] == Char('\n');
                facts_.ending = unit;
                EndLine(at_ + i, crlf ? 2 : 1, crlf);
                at_ += i + (crlf ? 2 : 1);
                return i + (crlf ? 2 : 1);
            }
            if (phase_ == Phase::Skip) {
                i = std::min(FindLineEnd(units, i), units.size());
            } else if (phase_ == Phase::Value) {
                i = TakeValue(units, i);
            } else if (IsBlank(unit) && phase_ != Phase::HeaderName && phase_ != Phase::KeyName) {
                // Blanks decide nothing here but their number after the '='.
                const std::size_t end = SkipBlanks(units, i);
                if (phase_ == Phase::ValueLead)
                    facts_.valueBlanks += end - i;
                i = end;
            } else {
                if (unit == Char('\0'))
                    EndContent();
                else
                    Step(unit, at_ + i);
                ++i;
            }
        }
        at_ += i;
        if (ended && i == units.size())
            EndLine(at_, 0, false);
        return i;
    }

    bool Done() const noexcept { return done_; }
    LineFacts& Facts() noexcept { return facts_; }

private:
    enum class Phase {
        Lead,       // blanks before the first non-blank unit
        HeaderLead, // after '[': blanks before the name
        HeaderName, // the name, compared with the section's: `matched_` units agree
        HeaderTail, // the whole section's name agreed: blanks, then ']' or the content's end
        KeyName,    // the key part, compared with the key: `matched_` units agree
        KeyTail,    // the whole key agreed: blanks, then '='
        ValueLead,  // after the '=': blanks
        Value,      // the value
        Skip,       // nothing more the content can tell: on to the line's end
    };

    void Step(Char unit, std::size_t offset) {
        switch (phase_) {
        case Phase::Lead:
            if (IsBlank(unit))
                return;
            facts_.nonBlank = true;
            if (unit == Char('[')) {
                facts_.header = true;
                phase_ = section_.empty() ? Phase::HeaderTail : Phase::HeaderLead;
            } else if (unit == Char(';')) {
                phase_ = Phase::Skip;
            } else {
                phase_ = key_.empty() ? Phase::KeyTail : Phase::KeyName;
                Step(unit, offset);
            }
            return;
        case Phase::HeaderLead:
            if (IsBlank(unit))
                return;
            phase_ = Phase::HeaderName;
            [[fallthrough]];
        case Phase::HeaderName:
            if (unit == Char(']') || Lower(unit) != Lower(section_[matched_])) {
                phase_ = Phase::Skip;
            } else if (++matched_ == section_.size()) {
                phase_ = Phase::HeaderTail;
            }
            return;
        case Phase::HeaderTail:
            if (IsBlank(unit))
                return;
            facts_.namesSection = unit == Char(']');
            phase_ = Phase::Skip;
            return;
        case Phase::KeyName:
            if (unit == Char('=') || Lower(unit) != Lower(key_[matched_])) {
                phase_ = Phase::Skip;
            } else if (++matched_ == key_.size()) {
                phase_ = Phase::KeyTail;
            }
            return;
        case Phase::KeyTail:
            if (IsBlank(unit))
                return;
            if (unit == Char('=')) {
                facts_.key = true;
                facts_.valueStart = offset + 1;
                phase_ = Phase::ValueLead;
            } else {
                phase_ = Phase::Skip;
            }
            return;
        case Phase::ValueLead:
            if (IsBlank(unit)) {
                ++facts_.valueBlanks;
                return;
            }
            phase_ = Phase::Value;
            kept_.assign(1, unit);
            valueFirst_ = offset;
            valueLast_ = offset;
            return;
        case Phase::Value:
        case Phase::Skip:
            return;
        }
    }

    // Takes the value's units from `i` up to the line's end or the content's; where the
    // next unit to look at is.
    std::size_t TakeValue(std::basic_string_view<Char> units, std::size_t i) {
        const std::size_t lineEnd = std::min(FindLineEnd(units, i), units.size());
        const std::size_t nul = FindUnit(units.substr(0, lineEnd), Char('\0'), i);
        const std::size_t contentEnd = nul == npos ? lineEnd : nul;
        const std::size_t room = valueKeep_ + 1 - std::min(valueKeep_ + 1, kept_.size());
        kept_.append(units.substr(i, std::min(room, contentEnd - i)));
        if (const std::size_t last = AfterLastNonBlank(units, i, contentEnd); last > i) {
            valueLast_ = at_ + last - 1;
            lastUnit_ = units[last - 1];
        }
        if (nul == npos)
            return contentEnd;
        EndContent();
        return nul + 1;
    }

    // What the line's content (up to a NUL or the line's end) said, once it is over.
    void EndContent() {
        if (phase_ == Phase::HeaderTail)
            facts_.namesSection = true;
        phase_ = Phase::Skip;
    }

    void EndLine(std::size_t end, std::size_t endingLength, bool crlf) {
        EndContent();
        facts_.end = end;
        facts_.next = end + endingLength;
        facts_.crlf = crlf;
        if (facts_.key && valueFirst_) {
            // Trimmed as ValueOf trims the whole value, then unquoted, then cut.
            const std::size_t length = valueLast_ - *valueFirst_ + 1;
            const Char first = kept_.front();
            const bool quoted =
                length >= 2 && (first == Char('"') || first == Char('\'')) && lastUnit_ == first;
            const std::size_t skip = quoted ? 1 : 0;
            facts_.value = kept_.substr(skip, std::min(length - 2 * skip, valueKeep_));
        }
        done_ = true;
    }

    std::basic_string<Char> section_;
    std::basic_string<Char> key_;
    std::size_t valueKeep_;
    std::size_t at_; // text offset of the next unit
    Phase phase_ = Phase::Lead;
    std::size_t matched_ = 0;
    std::basic_string<Char> kept_;          // the value's first units, from its first non-blank
    std::optional<std::size_t> valueFirst_; // offset of the value's first non-blank unit
    std::size_t valueLast_ = 0;             // offset of its last non-blank unit so far
    Char lastUnit_{};                       // that unit
    LineFacts facts_;
    bool done_ = false;
};

template <class Char>
EntryScan<Char>::EntryScan(std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                           std::size_t valueKeep, std::size_t longLine)
    : section_(TrimBlanks(section)), key_(TrimBlanks(key)), valueKeep_(valueKeep),
      longLine_(longLine) {}

template <class Char> EntryScan<Char>::~EntryScan() = default;
template <class Char> EntryScan<Char>::EntryScan(EntryScan&&) noexcept = default;
template <class Char> EntryScan<Char>& EntryScan<Char>::operator=(EntryScan&&) noexcept = default;

template <class Char> bool EntryScan<Char>::Advance(std::basic_string_view<Char> text, bool ended) {
    if (done_)
        return true;
    // The text now starts where the searched units ended.
    base_ += searched_;
    seen_ -= std::min(seen_, searched_);
    searched_ = 0;
    if (!text.empty()) {
        place_.textSize = base_ + text.size();
        place_.endsWithLineEnd = IsLineEnd(text.back());
    }
    std::size_t at = 0;
    for (;;) {
        if (judge_) {
            at += judge_->Take(text.substr(at), ended);
            if (!judge_->Done())
                break;
            const std::unique_ptr<LongLine> judged = std::move(judge_);
            if (TakeLine(judged->Facts())) {
                searched_ = at;
                return true;
            }
            continue;
        }
        // Whole lines are judged in place; a CR at the end may yet be followed by its LF.
        std::size_t complete = at;
        if (ended) {
            complete = text.size();
        } else {
            for (std::size_t end = text.size(); end > std::max(at, seen_ ? seen_ - 1 : 0); --end) {
                if (text[end - 1] == Char('\n') ||
                    (text[end - 1] == Char('\r') && end < text.size())) {
                    complete = end;
                    break;
                }
            }
        }
        if (WalkLines(text.substr(0, complete), at)) {
            searched_ = at;
            return true;
        }
        if (ended) {
            searched_ = text.size();
            return Finish();
        }
        if (text.size() - at <= longLine_)
            break;
        judge_ = std::make_unique<LongLine>(base_ + at, section_, key_, valueKeep_);
    }
    searched_ = at;
    seen_ = text.size();
    return false;
}

// Judges the whole lines of `lines` from `at` on, moving `at` past them; true once done.
template <class Char>
bool EntryScan<Char>::WalkLines(std::basic_string_view<Char> lines, std::size_t& at) {
    if (!firstLineSeen_ && base_ + at == 0 && !lines.empty()) {
        const Line first = LineAt(lines, 0);
        firstLineSeen_ = true;
        place_.firstLineEnding = lines.substr(first.end, first.next - first.end);
    }
    while (at < lines.size()) {
        if (!inSection_) {
            // Headers are hunted over many lines at once; no other line matters yet.
            const std::size_t header =
                FindSectionFrom(lines, at, std::basic_string_view<Char>(section_));
            if (header == npos) {
                at = lines.size();
                return false;
            }
            at = header;
        }
        const Line line = LineAt(lines, at);
        LineFacts facts;
        facts.begin = base_ + line.begin;
        facts.end = base_ + line.end;
        facts.next = base_ + line.next;
        facts.crlf = line.next - line.end == 2;
        facts.ending = line.HasLineEnd() ? lines[line.end] : Char();
        facts.startsWithLineFeed = lines[line.begin] == Char('\n');
        const std::basic_string_view<Char> content = Content(lines, line);
        if (!inSection_) {
            facts.namesSection = true;
        } else if (HeaderName(content)) {
            facts.header = true;
        } else if (const auto valueStart =
                       KeyLineValueStart(content, std::basic_string_view<Char>(key_))) {
            facts.key = true;
            facts.valueStart = base_ + line.begin + *valueStart;
            std::size_t keep = line.begin + *valueStart;
            while (keep < line.contentEnd && IsBlank(lines[keep]))
                ++keep;
            facts.valueBlanks = keep - (line.begin + *valueStart);
            facts.value = ValueOf(lines, line, line.begin + *valueStart).substr(0, valueKeep_);
        } else {
            facts.nonBlank = FirstNonBlank(content) < content.size();
        }
        at = line.next;
        if (TakeLine(facts))
            return true;
    }
    return false;
}

// Walks on past one judged line; true once the walk is done.
template <class Char> bool EntryScan<Char>::TakeLine(const LineFacts& line) {
    const auto insertAfter = [&] {
        place_.insertAt = line.next;
        place_.insertNeedsLineEnd = line.next == line.end;
        place_.insertAfterCrlf = line.crlf;
        place_.lineFeedAtInsert = false;
    };
    if (line.begin == 0 && !firstLineSeen_) {
        firstLineSeen_ = true;
        place_.firstLineEnding = line.crlf ? Widen<Char>("\r\n") : std::basic_string<Char>();
        if (!line.crlf && line.next != line.end)
            place_.firstLineEnding.assign(1, line.ending);
    }
    if (!inSection_) {
        if (line.namesSection) {
            inSection_ = true;
            place_.sectionFound = true;
            insertAfter();
        }
        return false;
    }
    if (line.begin == place_.insertAt)
        place_.lineFeedAtInsert = line.startsWithLineFeed;
    if (line.header)
        return Finish();
    if (line.key) {
        place_.keyFound = true;
        place_.sectionFound = true;
        place_.valueStart = line.valueStart;
        place_.valueBlanks = line.valueBlanks;
        place_.lineEnd = line.end;
        value_ = line.value;
        return Finish();
    }
    if (line.nonBlank)
        insertAfter();
    return false;
}

template <class Char> bool EntryScan<Char>::Finish() {
    done_ = true;
    return true;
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
    template TextChange<Char> ValueSplice(                                                         \
        std::basic_string_view<Char>, std::basic_string_view<Char>, std::basic_string_view<Char>,  \
        std::basic_string_view<Char>);                                                             \
    template EntryPlace<Char> PlaceOf(std::basic_string_view<Char>, std::basic_string_view<Char>,  \
                                      std::basic_string_view<Char>);                               \
    template TextChange<Char> SpliceAt(const EntryPlace<Char>&, std::basic_string_view<Char>,      \
                                       std::basic_string_view<Char>,                               \
                                       std::basic_string_view<Char>);                              \
    template class EntryScan<Char>;
INI_TEXT_INSTANTIATE(char)
INI_TEXT_INSTANTIATE(char16_t)

} // namespace ini_text
