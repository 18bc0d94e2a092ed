// Writing a value into any file: reading it back gives the value as the read rules
// transform it, and every line outside the changed entry stays byte for byte the same,
// as do the values of all other entries.
//
// Input: one byte choosing the entry, the value up to the first LF, then the file.
#include "fuzz_names.h"
#include "ini_reference.h"
#include "lossless_check.h"
#include "settings/common/ini_document.h"
#include "settings/common/text_encoding.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using fuzz_names::Entry;
using fuzz_names::Require;

constexpr std::string_view kBlanks = " \t\v";

// The value as a read gives it back: through the file's encoding, blanks trimmed, one
// pair of matching outer quotes removed, cut to the profile API's buffer.
std::string AsRead(std::string value, bool utf16) {
    if (utf16)
        value = text_encoding::Utf16ToUtf8(text_encoding::Utf8ToUtf16(value));
    const std::size_t first = value.find_first_not_of(kBlanks);
    value = first == std::string::npos
                ? std::string()
                : value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (utf16)
        return std::string(text_encoding::CutAtCharacter(value, TIniFile::kMaxValueLength));
    return value.substr(0, TIniFile::kMaxValueLength);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const std::size_t first = lower.find_first_not_of(kBlanks);
    return first == std::string::npos
               ? std::string()
               : lower.substr(first, lower.find_last_not_of(kBlanks) - first + 1);
}

bool SameEntry(const Entry& a, const Entry& b) {
    return Lower(a.section) == Lower(b.section) && Lower(a.key) == Lower(b.key);
}

void CheckOtherEntries(std::string_view before, std::string_view after, const Entry& written) {
    for (const Entry& other : fuzz_names::kEntries) {
        if (SameEntry(other, written))
            continue;
        Require(ini_document::FindValue(before, other.section, other.key, 5000) ==
                    ini_document::FindValue(after, other.section, other.key, 5000),
                "other entries keep their values");
    }
}

void RequireSameChange(const ByteChange& a, const ByteChange& b, const char* property) {
    Require(a.offset == b.offset && a.removed == b.removed && a.inserted == b.inserted, property);
}

// The change found in the whole file, and while the file passes a piece at a time, is the
// change the plain reference finds.
void CheckStreamedChange(std::string_view before, const Entry& entry, std::string_view value,
                         const ByteChange& whole) {
    RequireSameChange(whole, ini_reference::FileChange(before, entry.section, entry.key, value),
                      "the change found in the whole file is the reference's");
    const std::size_t piece = 1 + before.size() % 53;
    ini_document::ValueScan scan(entry.section, entry.key, TIniFile::kMaxValueLength);
    std::size_t kept = 0;
    for (std::size_t arrived = std::min(piece, before.size());;
         arrived = std::min(arrived + piece, before.size())) {
        if (scan.Advance(before.substr(kept, arrived - kept), arrived == before.size()))
            break;
        Require(arrived < before.size(), "the scan knows the change at the file's end");
        kept += scan.Searched();
    }
    RequireSameChange(scan.Change(value), whole,
                      "the change found in pieces is the change found in the whole file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Entry& entry = fuzz_names::kEntries[data[0] % std::size(fuzz_names::kEntries)];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t lineFeed = rest.find('\n');
    std::string value(rest.substr(0, lineFeed));
    std::erase_if(value, [](char c) { return c == '\r' || c == '\0'; });
    const std::string_view before =
        lineFeed == std::string_view::npos ? std::string_view() : rest.substr(lineFeed + 1);

    const ByteChange change = ini_document::ValueChange(before, entry.section, entry.key, value);
    CheckStreamedChange(before, entry, value, change);
    const std::string after = change.AppliedTo(before);
    const auto readBack =
        ini_document::FindValue(after, entry.section, entry.key, TIniFile::kMaxValueLength);
    Require(readBack.has_value(), "the written entry is found");
    Require(*readBack == AsRead(value, before.starts_with(text_encoding::kUtf16LeMark)),
            "the value reads back as the read rules give it");
    Require(lossless_check::DescribeLossyChange(before, after).empty(),
            "only the entry's line changed");
    CheckOtherEntries(before, after, entry);
    return 0;
}
