// Any bytes read as a settings file: no crash, no read out of bounds (the sanitizers
// watch), every value found within what the profile API could hand back, and the value
// the plain reference finds, whether the file is searched whole or as it arrives.
#include "fuzz_names.h"
#include "ini_reference.h"
#include "settings/common/ini_document.h"
#include "settings/common/text_encoding.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using fuzz_names::Require;

bool Utf8RoundTrips(const std::string& utf8) {
    return text_encoding::Utf16ToUtf8(text_encoding::Utf8ToUtf16(utf8)) == utf8;
}

void CheckValues(std::string_view file) {
    const bool utf16 = file.starts_with(text_encoding::kUtf16LeMark);
    for (const auto& entry : fuzz_names::kEntries) {
        const auto value =
            ini_document::FindValue(file, entry.section, entry.key, TIniFile::kMaxValueLength);
        if (!value)
            continue;
        Require(value->size() <= TIniFile::kMaxValueLength, "a value fits the buffer");
        Require(value->find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "a value holds no line break or NUL");
        Require(!utf16 || Utf8RoundTrips(*value), "a UTF-16LE file's value is whole UTF-8");
    }
}

// What a search of the bytes as they arrive, `piece` bytes at a time, finds; each piece
// is handed over with the bytes the search has not yet done with, as a reader's window.
// Every line is judged as it passes, so the window never keeps more than a byte.
std::optional<std::string> ScanInPieces(std::string_view file, const fuzz_names::Entry& entry,
                                        std::size_t piece) {
    ini_document::ValueScan scan(entry.section, entry.key, TIniFile::kMaxValueLength);
    std::size_t kept = 0;
    for (std::size_t arrived = std::min(piece, file.size());;
         arrived = std::min(arrived + piece, file.size())) {
        if (scan.Advance(file.substr(kept, arrived - kept), arrived == file.size()))
            return scan.Value();
        Require(arrived < file.size(), "the scan knows the value at the file's end");
        Require(scan.Searched() <= arrived - kept, "the scan searched only what it was given");
        kept += scan.Searched();
        Require(arrived - kept <= 1, "the scan leaves at most a byte unsearched");
    }
}

// Reading the file whole, and as it arrives in pieces of any size, finds what the plain
// reference finds.
void CheckPieces(std::string_view file) {
    const std::size_t piece = 1 + file.size() % 61;
    for (const auto& entry : fuzz_names::kEntries) {
        const auto expected =
            ini_reference::FileValue(file, entry.section, entry.key, TIniFile::kMaxValueLength);
        Require(ini_document::FindValue(file, entry.section, entry.key,
                                        TIniFile::kMaxValueLength) == expected,
                "the whole file's search finds what the reference finds");
        Require(ScanInPieces(file, entry, piece) == expected, "a scan in pieces finds the same");
        Require(ScanInPieces(file, entry, 4096) == expected,
                "a scan in large pieces finds the same");
        Require(ScanInPieces(file, entry, 1) == expected, "a scan byte by byte finds the same");
    }
}

// Conversions never fail and settle after one pass; a cut never splits a character.
void CheckConversions(std::string_view bytes) {
    const std::string once = text_encoding::Utf16ToUtf8(text_encoding::Utf8ToUtf16(bytes));
    Require(Utf8RoundTrips(once), "converted text converts back unchanged");
    Require(Utf8RoundTrips(text_encoding::Utf16ToUtf8(text_encoding::FromUtf16LeBytes(bytes))),
            "text from UTF-16LE bytes converts back unchanged");
    const std::string_view cut = text_encoding::CutAtCharacter(once, bytes.size() % 64);
    Require(cut.size() <= bytes.size() % 64 || cut == once, "the cut is within bounds");
    Require(std::string_view(once).starts_with(cut), "the cut is a prefix");
    Require(Utf8RoundTrips(std::string(cut)), "the cut ends at a character boundary");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckValues(bytes);
    CheckPieces(bytes);
    CheckConversions(bytes);
    return 0;
}
