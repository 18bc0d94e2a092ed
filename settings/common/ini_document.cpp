#include "settings/common/ini_document.h"

#include "settings/common/ini_text.h"
#include "settings/common/text_encoding.h"

#include <algorithm>

namespace ini_document {
namespace {

using text_encoding::kUtf16LeMark;

bool IsUtf16Le(std::string_view fileBytes) {
    return fileBytes.starts_with(kUtf16LeMark);
}

// End of the last line ending in text[from, text.size()), or npos. A CRLF split between
// two pieces then ends a line at its CR and leaves an empty line, which no read tells apart.
std::size_t LastLineEnd(std::string_view text, std::size_t from) {
    for (std::size_t at = text.size(); at > from; --at) {
        if (text[at - 1] == '\n' || text[at - 1] == '\r')
            return at;
    }
    return std::string_view::npos;
}

std::u16string Utf16Body(std::string_view fileBytes) {
    return text_encoding::FromUtf16LeBytes(fileBytes.substr(kUtf16LeMark.size()));
}

} // namespace

TTextEncoding EncodingOf(std::string_view fileBytes) {
    return IsUtf16Le(fileBytes) ? TTextEncoding::Utf16Le : TTextEncoding::EightBit;
}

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

ValueScan::ValueScan(std::string_view section, std::string_view key, std::size_t maxBytes)
    : section_(section), key_(key), maxBytes_(maxBytes) {}

bool ValueScan::Advance(std::string_view bytes, bool ended) {
    if (known_)
        return true;
    // The first two bytes tell the encoding.
    if (encoding_ == Encoding::Unknown) {
        if (!ended && bytes.size() < kUtf16LeMark.size())
            return false;
        encoding_ = IsUtf16Le(bytes) ? Encoding::Utf16Le : Encoding::EightBit;
    }
    // Nothing of a UTF-16LE file counts as searched, so it arrives whole in the end.
    if (encoding_ == Encoding::Utf16Le)
        return ended && Finish(FindValue(bytes, section_, key_, maxBytes_));
    return Advance8Bit(bytes, ended);
}

std::optional<TStoredString> ValueScan::Stored() const {
    if (!value_)
        return std::nullopt;
    const bool utf16 = encoding_ == Encoding::Utf16Le;
    return TStoredString{*value_, utf16 ? TTextEncoding::Utf16Le : TTextEncoding::EightBit};
}

bool ValueScan::Finish(std::optional<std::string> value) {
    value_ = std::move(value);
    if (value_ && value_->size() > maxBytes_)
        value_->resize(maxBytes_);
    return known_ = true;
}

// Only the bytes that arrived since the last call can hold a new line ending.
std::size_t ValueScan::CompleteLinesEnd(std::string_view text) const {
    const std::size_t end = LastLineEnd(text, std::max(searched_, seen_));
    return end == std::string_view::npos ? searched_ : end;
}

// Hunts the new lines for the section's header; true once it is found.
bool ValueScan::EnterSection(std::string_view lines) {
    const std::size_t header = ini_text::FindSectionFrom(
        lines, searched_, ini_text::TrimBlanks(std::string_view(section_)));
    if (header == std::string_view::npos) {
        searched_ = lines.size();
        return false;
    }
    inSection_ = true;
    searched_ = ini_text::NextLineStart(lines, header);
    return true;
}

// Searches whole lines only, so that each is judged as in the whole file.
bool ValueScan::Advance8Bit(std::string_view text, bool ended) {
    // The text now starts where the searched bytes ended.
    seen_ -= searched_;
    searched_ = 0;
    const std::string_view lines = text.substr(0, ended ? text.size() : CompleteLinesEnd(text));
    seen_ = text.size();
    if (!inSection_ && !EnterSection(lines))
        return ended && Finish(std::nullopt);
    ini_text::KeySearch<char> search =
        ini_text::FindKeyFrom(lines, searched_, ini_text::TrimBlanks(std::string_view(key_)));
    searched_ = search.resumeAt;
    if (search.value || search.sectionEnded || ended)
        return Finish(std::move(search.value));
    return false;
}

std::string ValueReadBack(std::string_view value, TTextEncoding encoding, std::size_t maxBytes) {
    if (encoding == TTextEncoding::EightBit)
        return ini_text::ValueAsRead(value).substr(0, maxBytes);
    const std::u16string units = text_encoding::Utf8ToUtf16(value);
    const std::string read = text_encoding::Utf16ToUtf8(ini_text::ValueAsRead<char16_t>(units));
    return std::string(text_encoding::CutAtCharacter(read, maxBytes));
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
    return {kUtf16LeMark.size() + 2 * splice.offset, 2 * splice.removed,
            text_encoding::ToUtf16LeBytes(splice.inserted)};
}

} // namespace ini_document
