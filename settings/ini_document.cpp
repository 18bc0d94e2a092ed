/*
 * Finds or replaces one value in a settings file held in memory. The byte-order mark picks the
 * path: other bytes go to ini_text as they are, while a UTF-16LE body is decoded, searched in code
 * units and its result encoded again. WithValue applies the change that ValueChange works out.
 */
#include "settings/ini_document.h"

#include "settings/ini_text.h"
#include "settings/text_encoding.h"

namespace ini_document {
namespace {

using text_encoding::kUtf16LeMark;

bool IsUtf16Le(std::string_view fileBytes) {
    return fileBytes.starts_with(kUtf16LeMark);
}

// Call only after IsUtf16Le: the mark is dropped unchecked, and substr throws on input shorter
// than it.
std::u16string Utf16Body(std::string_view fileBytes) {
    return text_encoding::FromUtf16LeBytes(fileBytes.substr(kUtf16LeMark.size()));
}

} // namespace

std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key, std::size_t maxBytes) {
    if (!IsUtf16Le(fileBytes)) {
        std::optional<std::string> value = ini_text::FindValue(fileBytes, section, key);
        if (value && value->size() > maxBytes)
            value->resize(maxBytes);
        return value;
    }
    const std::u16string body = Utf16Body(fileBytes);
    const auto value = ini_text::FindValue<char16_t>(body, text_encoding::Utf8ToUtf16(section),
                                                     text_encoding::Utf8ToUtf16(key));
    if (!value)
        return std::nullopt;
    // The limit counts UTF-8 bytes, so the cut follows the conversion: two 2-byte characters with
    // maxBytes 3 come back as one.
    return std::string(text_encoding::CutAtCharacter(text_encoding::Utf16ToUtf8(*value), maxBytes));
}

ByteChange ValueChange(std::string_view fileBytes, std::string_view section, std::string_view key,
                       std::string_view value) {
    if (!IsUtf16Le(fileBytes)) {
        ini_text::Splice<char> splice = ini_text::ValueSplice(fileBytes, section, key, value);
        return {splice.offset, splice.removed, std::move(splice.inserted)};
    }
    // Code units become byte offsets behind the mark; an odd last byte stays after them.
    const ini_text::Splice<char16_t> splice = ini_text::ValueSplice<char16_t>(
        Utf16Body(fileBytes), text_encoding::Utf8ToUtf16(section), text_encoding::Utf8ToUtf16(key),
        text_encoding::Utf8ToUtf16(value));
    // A splice at unit 10 that removes 3 units becomes byte 22 and 6 bytes.
    return {kUtf16LeMark.size() + 2 * splice.offset, 2 * splice.removed,
            text_encoding::ToUtf16LeBytes(splice.inserted)};
}

std::string WithValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                      std::string_view value) {
    // The offset already counts the mark, so the change applies to the whole file, not to the
    // decoded body.
    return ValueChange(fileBytes, section, key, value).AppliedTo(fileBytes);
}

} // namespace ini_document
