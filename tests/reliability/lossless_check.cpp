/*
 * Compares a file's content before and after a write as two lists of lines, sets aside the lines
 * they share at the start and at the end, and holds what remains in the middle against the few
 * shapes that a write of one entry may leave. UTF-16LE content is first turned into code units and
 * then takes the same templated path as 8-bit text. An empty string means accepted at every level.
 * The lines are views into the compared text, which must outlive them.
 */
#include "lossless_check.h"

#include <algorithm>
#include <vector>

namespace lossless_check {
namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

template <class Char> using Text = std::basic_string_view<Char>;

// The lines of `text`, each with its own ending (CRLF, LF or a lone CR) where it has one.
template <class Char> std::vector<Text<Char>> Lines(Text<Char> text) {
    std::vector<Text<Char>> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != Char('\n') && text[i] != Char('\r'))
            continue;
        // CRLF is taken as one ending; split in two, it would make one inserted line count as two.
        if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n'))
            ++i;
        lines.push_back(text.substr(begin, i + 1 - begin));
        begin = i + 1;
    }
    // A last line without an ending still counts, while text that ends with a line break yields no
    // empty line after it.
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

template <class Char> bool EndsLine(Text<Char> line) {
    return !line.empty() && (line.back() == Char('\n') || line.back() == Char('\r'));
}

template <class Char> Text<Char> Ending(Text<Char> line) {
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == Char('\n') || line[end - 1] == Char('\r')))
        --end;
    return line.substr(end);
}

// The old line and its replacement agree up to and including the first '=' and in their
// line endings: only the value between may differ.
template <class Char> bool OnlyValueDiffers(Text<Char> old, Text<Char> now) {
    const std::size_t equals = old.find(Char('='));
    // The npos test must come first: npos + 1 wraps to 0, and two empty prefixes would always
    // match.
    return equals != Text<Char>::npos && now.substr(0, equals + 1) == old.substr(0, equals + 1) &&
           Ending(old) == Ending(now);
}

// An insertion at the end may first end the old last line: `now` is `old` plus an ending.
template <class Char> bool GainedLineEnding(Text<Char> old, Text<Char> now) {
    return !EndsLine(old) && now.starts_with(old) && Ending(now).size() == now.size() - old.size();
}

template <class Char>
std::string DescribeMiddle(const std::vector<Text<Char>>& removed,
                           const std::vector<Text<Char>>& added, bool atEnd) {
    if (removed.empty() && added.size() <= 1)
        return "";
    if (removed.empty() && added.size() == 2 && atEnd)
        return "";
    if (removed.size() == 1 && added.size() == 1 && OnlyValueDiffers(removed[0], added[0]))
        return "";
    // Old "A=1" against new "A=1\r\n[S]\r\nK=2\r\n" shares no line, so one is removed and three
    // added: the old line with its ending, the header and the entry.
    if (removed.size() == 1 && atEnd && added.size() >= 2 && added.size() <= 3 &&
        GainedLineEnding(removed[0], added[0]))
        return "";
    return "lines changed beyond one entry: " + std::to_string(removed.size()) + " removed, " +
           std::to_string(added.size()) + " added";
}

template <class Char> std::string DescribeLines(Text<Char> before, Text<Char> after) {
    const std::vector<Text<Char>> old = Lines(before);
    const std::vector<Text<Char>> now = Lines(after);
    const std::size_t shorter = std::min(old.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // Stopping at what the prefix left keeps a repeated line from counting twice: for X against X
    // X the prefix is 1 and the suffix stays 0, where 1 would turn the removed range backwards.
    while (suffix < shorter - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::vector<Text<Char>> removed(old.begin() + static_cast<long>(prefix),
                                          old.end() - static_cast<long>(suffix));
    const std::vector<Text<Char>> added(now.begin() + static_cast<long>(prefix),
                                        now.end() - static_cast<long>(suffix));
    return DescribeMiddle(removed, added, suffix == 0);
}

std::u16string Units(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    // Low byte first; the unsigned casts keep bytes from 0x80 up from being sign-extended into the
    // high byte.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return units;
}

std::string DescribeUtf16(std::string_view before, std::string_view after) {
    if (!after.starts_with(kUtf16LeMark))
        return "the UTF-16LE mark was lost";
    before.remove_prefix(kUtf16LeMark.size());
    after.remove_prefix(kUtf16LeMark.size());
    // Units drops an odd last byte, so it is compared here.
    if (before.size() % 2 != after.size() % 2 ||
        (before.size() % 2 && before.back() != after.back()))
        return "the odd last byte of the UTF-16LE file was not kept last";
    const std::u16string old = Units(before);
    const std::u16string now = Units(after);
    return DescribeLines<char16_t>(old, now);
}

} // namespace

std::string DescribeLossyChange(std::string_view before, std::string_view after) {
    if (before.starts_with(kUtf16LeMark))
        return DescribeUtf16(before, after);
    return DescribeLines<char>(before, after);
}

} // namespace lossless_check
