#include "settings/common/entry_place.h"
#include "settings/common/ini_rules.h"

namespace ini_engine {
namespace {

using ini_rules::Widen;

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

template <class Char>
std::basic_string<Char> EntryLine(std::basic_string_view<Char> key,
                                  std::basic_string_view<Char> value) {
    std::basic_string<Char> line(key);
    line += Char('=');
    line += value;
    return line;
}

// An existing key keeps its spelling, the '=' and the blanks after it; the rest of its line
// gives way to the value. A value that starts with blanks brings its own: kept blanks would
// pile up on every write.
template <class Char>
TextChange<Char> ReplaceValue(const EntryPlace<Char>& place, std::basic_string_view<Char> value) {
    const bool ownBlanks = !value.empty() && ini_rules::IsBlank(value.front());
    const std::size_t keep = place.valueStart + (ownBlanks ? 0 : place.valueBlanks);
    return {keep, place.lineEnd - keep, std::basic_string<Char>(value)};
}

// A missing key goes after the last non-blank line of the section's first copy.
template <class Char>
TextChange<Char> AddEntry(const EntryPlace<Char>& place, const std::basic_string<Char>& eol,
                          std::basic_string_view<Char> key, std::basic_string_view<Char> value) {
    TextChange<Char> splice;
    splice.offset = place.insertAt;
    if (place.insertNeedsLineEnd)
        splice.inserted.append(eol);
    splice.inserted.append(EntryLine(key, value)).append(InsertedLineEnding(place, eol));
    return splice;
}

// A missing section goes at the end of the file, on a line of its own.
template <class Char>
TextChange<Char> AddSection(const EntryPlace<Char>& place, const std::basic_string<Char>& eol,
                            std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                            std::basic_string_view<Char> value) {
    TextChange<Char> splice;
    splice.offset = place.textSize;
    if (place.textSize != 0 && !place.endsWithLineEnd)
        splice.inserted.append(eol);
    splice.inserted.append(Widen<Char>("[")).append(section).append(Widen<Char>("]")).append(eol);
    splice.inserted.append(EntryLine(key, value)).append(eol);
    return splice;
}

} // namespace

template <class Char>
TextChange<Char> SpliceAt(const EntryPlace<Char>& place, std::basic_string_view<Char> section,
                          std::basic_string_view<Char> key, std::basic_string_view<Char> value) {
    if (place.keyFound)
        return ReplaceValue(place, value);
    // New lines end as the file's first line does; a new file's as Windows writes them.
    const std::basic_string<Char> eol =
        place.firstLineEnding.empty() ? Widen<Char>("\r\n") : place.firstLineEnding;
    if (place.sectionFound)
        return AddEntry(place, eol, key, value);
    return AddSection(place, eol, section, key, value);
}

template TextChange<char> SpliceAt(const EntryPlace<char>&, std::string_view, std::string_view,
                                   std::string_view);
template TextChange<char16_t> SpliceAt(const EntryPlace<char16_t>&, std::u16string_view,
                                       std::u16string_view, std::u16string_view);

} // namespace ini_engine
