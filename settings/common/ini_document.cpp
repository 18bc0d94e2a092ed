/*
 * Answers questions about a settings file held whole in memory by running a single ValueScan over
 * it, marked as ended, so the results agree with those of a file read in pieces.
 */
#include "settings/common/ini_document.h"

#include "settings/common/ini_rules.h"
#include "settings/common/text_encoding.h"

namespace ini_document {

TTextEncoding EncodingOf(std::string_view fileBytes) {
    return fileBytes.starts_with(text_encoding::kUtf16LeMark) ? TTextEncoding::Utf16Le
                                                              : TTextEncoding::EightBit;
}

// A text held whole is searched as a file that arrives in one piece.
std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key, std::size_t maxBytes) {
    ValueScan scan(section, key, maxBytes);
    scan.Advance(fileBytes, true);
    return scan.Value();
}

ByteChange ValueChange(std::string_view fileBytes, std::string_view section, std::string_view key,
                       std::string_view value) {
    // The limit is 0 because the old value's text is not wanted, only the change that replaces it.
    ValueScan scan(section, key, 0);
    scan.Advance(fileBytes, true);
    return scan.Change(value);
}

std::string ValueReadBack(std::string_view value, TTextEncoding encoding, std::size_t maxBytes) {
    // Unquoting comes before the cut: "abcd" in quotes with maxBytes 3 gives abc, not a quote and
    // ab. The cut counts bytes and may split a character.
    if (encoding == TTextEncoding::EightBit)
        return ini_rules::ValueAsRead(value).substr(0, maxBytes);
    // Takes the same trip through UTF-16 as the stored text, so anything the conversion alters
    // shows here too.
    const std::u16string units = text_encoding::Utf8ToUtf16(value);
    const std::string read = text_encoding::Utf16ToUtf8(ini_rules::ValueAsRead<char16_t>(units));
    return std::string(text_encoding::CutAtCharacter(read, maxBytes));
}

} // namespace ini_document
