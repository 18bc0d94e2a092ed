// Any bytes read as a settings file: no crash, no read out of bounds (the sanitizers
// watch), and every value found within what the profile API could hand back.
#include "fuzz_names.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "settings/text_encoding.h"

#include <cstdint>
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
    CheckConversions(bytes);
    return 0;
}
