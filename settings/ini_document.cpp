#include "settings/ini_document.h"

#include "settings/ini_text.h"
#include "settings/text_encoding.h"

namespace ini_document {
namespace {

using text_encoding::kUtf16LeMark;

bool IsUtf16Le(std::string_view fileBytes) {
    return fileBytes.starts_with(kUtf16LeMark);
}

// The code units after the mark. An odd last byte belongs to no unit: it is kept aside
// and written back at the very end, so that an update does not shift it into the text.
std::string_view OddTail(std::string_view fileBytes) {
    return (fileBytes.size() - kUtf16LeMark.size()) % 2 ? fileBytes.substr(fileBytes.size() - 1)
                                                        : std::string_view{};
}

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
    return std::string(text_encoding::CutAtCharacter(text_encoding::Utf16ToUtf8(*value), maxBytes));
}

std::string WithValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                      std::string_view value) {
    if (!IsUtf16Le(fileBytes))
        return ini_text::WithValue(fileBytes, section, key, value);
    const std::u16string body = ini_text::WithValue<char16_t>(
        Utf16Body(fileBytes), text_encoding::Utf8ToUtf16(section), text_encoding::Utf8ToUtf16(key),
        text_encoding::Utf8ToUtf16(value));
    std::string result(kUtf16LeMark);
    result += text_encoding::ToUtf16LeBytes(body);
    result += OddTail(fileBytes);
    return result;
}

} // namespace ini_document
