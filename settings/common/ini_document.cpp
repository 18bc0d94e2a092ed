#include "settings/common/ini_document.h"

#include "settings/common/ini_text.h"
#include "settings/common/text_encoding.h"

#include <cstring>

namespace ini_document {
namespace {

using text_encoding::kUtf16LeMark;

bool IsUtf16Le(std::string_view fileBytes) {
    return fileBytes.starts_with(kUtf16LeMark);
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

ValueScan::ValueScan(std::string_view section, std::string_view key, std::size_t maxBytes,
                     std::size_t longLine)
    : section_(section), key_(key), maxBytes_(maxBytes), longLine_(longLine) {}

ValueScan::~ValueScan() = default;
ValueScan::ValueScan(ValueScan&&) noexcept = default;

bool ValueScan::Advance(std::string_view bytes, bool ended) {
    if (known_)
        return true;
    std::size_t markBytes = 0;
    // The first two bytes tell the encoding.
    if (kind_ == Kind::Unknown) {
        if (!ended && bytes.size() < kUtf16LeMark.size()) {
            searched_ = 0;
            return false;
        }
        if (IsUtf16Le(bytes)) {
            kind_ = Kind::Utf16Le;
            markBytes = kUtf16LeMark.size();
            // A value cut at a character boundary needs the units past the cut: each gives
            // at least one byte, and a pair at the cut two more.
            utf16_.emplace(text_encoding::Utf8ToUtf16(section_), text_encoding::Utf8ToUtf16(key_),
                           maxBytes_ + 2, longLine_ / 2);
        } else {
            kind_ = Kind::EightBit;
            eightBit_.emplace(section_, key_, maxBytes_, longLine_);
        }
    }
    if (kind_ == Kind::EightBit) {
        const bool done = eightBit_->Advance(bytes, ended);
        searched_ = eightBit_->Searched();
        return done && Finish();
    }
    // Code units are kept here until searched; only an odd last byte stays with the reader.
    const std::string_view body = bytes.substr(markBytes);
    const std::size_t whole = body.size() / 2 * 2;
    units_ += text_encoding::FromUtf16LeBytes(body.substr(0, whole));
    const bool done = utf16_->Advance(units_, ended);
    units_.erase(0, utf16_->Searched());
    searched_ = markBytes + whole;
    return done && Finish();
}

bool ValueScan::Finish() {
    if (kind_ == Kind::EightBit) {
        value_ = eightBit_->Value();
        if (value_ && value_->size() > maxBytes_)
            value_->resize(maxBytes_);
    } else if (const auto& units = utf16_->Value()) {
        value_ = std::string(
            text_encoding::CutAtCharacter(text_encoding::Utf16ToUtf8(*units), maxBytes_));
    }
    units_.clear();
    return known_ = true;
}

std::optional<TStoredString> ValueScan::Stored() const {
    if (!value_)
        return std::nullopt;
    return TStoredString{*value_, Encoding()};
}

TTextEncoding ValueScan::Encoding() const noexcept {
    return kind_ == Kind::Utf16Le ? TTextEncoding::Utf16Le : TTextEncoding::EightBit;
}

ByteChange ValueScan::Change(std::string_view value) const {
    if (kind_ != Kind::Utf16Le) {
        const std::string_view section = ini_text::TrimBlanks(std::string_view(section_));
        const std::string_view key = ini_text::TrimBlanks(std::string_view(key_));
        return ini_text::SpliceAt(eightBit_ ? eightBit_->Place() : ini_text::EntryPlace<char>{},
                                  section, key, value);
    }
    const std::u16string section = text_encoding::Utf8ToUtf16(section_);
    const std::u16string key = text_encoding::Utf8ToUtf16(key_);
    const TextChange<char16_t> splice = ini_text::SpliceAt<char16_t>(
        utf16_->Place(), ini_text::TrimBlanks(std::u16string_view(section)),
        ini_text::TrimBlanks(std::u16string_view(key)), text_encoding::Utf8ToUtf16(value));
    return {kUtf16LeMark.size() + 2 * splice.offset, 2 * splice.removed,
            text_encoding::ToUtf16LeBytes(splice.inserted)};
}

std::string ValueReadBack(std::string_view value, TTextEncoding encoding, std::size_t maxBytes) {
    if (encoding == TTextEncoding::EightBit)
        return ini_text::ValueAsRead(value).substr(0, maxBytes);
    const std::u16string units = text_encoding::Utf8ToUtf16(value);
    const std::string read = text_encoding::Utf16ToUtf8(ini_text::ValueAsRead<char16_t>(units));
    return std::string(text_encoding::CutAtCharacter(read, maxBytes));
}

TFileExcerpt LinesAround(PieceSource& source, TTextEncoding encoding, std::size_t begin,
                         std::size_t end, std::size_t context) {
    const bool utf16 = encoding == TTextEncoding::Utf16Le;
    const std::size_t width = utf16 ? 2 : 1;
    const std::size_t start = utf16 ? kUtf16LeMark.size() : 0;
    std::deque<std::size_t> before{start}; // the last line starts at or before `begin`
    std::size_t dropped = 0;               // the line starts before those
    std::size_t startsAfter = 0;           // line starts at or after `end`
    std::size_t stop = 0;                  // where the excerpt ends, once known
    // True once the lines after the change are all there.
    const auto lineStart = [&](std::size_t at) {
        if (at <= begin) {
            before.push_back(at);
            if (before.size() > context + 1) {
                before.pop_front();
                ++dropped;
            }
        } else if (at >= end && ++startsAfter == context + 3) {
            stop = at;
            return true;
        }
        return false;
    };
    std::string piece(std::size_t{64} << 10, '\0');
    bool afterCr = false;
    std::size_t offset = start;
    for (bool done = false; !done;) {
        const std::size_t got = source.ReadAt(piece.data(), piece.size(), offset) / width * width;
        if (got == 0) {
            stop = offset;
            break;
        }
        for (std::size_t i = 0; i < got && !done; i += width) {
            // In 8-bit text the bytes between line endings pass at memchr's pace.
            if (!utf16 && !afterCr) {
                const char* from = piece.data() + i;
                const void* lf = std::memchr(from, '\n', got - i);
                const std::size_t lfAt =
                    lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - piece.data())
                       : got;
                const void* cr = std::memchr(from, '\r', lfAt - i);
                i = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - piece.data())
                       : lfAt;
                if (i == got)
                    break;
            }
            const auto unit =
                static_cast<char16_t>(static_cast<unsigned char>(piece[i]) |
                                      (utf16 ? static_cast<unsigned char>(piece[i + 1]) << 8 : 0));
            const std::size_t at = offset + i;
            if (afterCr && unit != u'\n')
                done = lineStart(at);
            afterCr = unit == u'\r';
            if (!done && unit == u'\n')
                done = lineStart(at + width);
        }
        offset += got;
    }
    TFileExcerpt excerpt;
    excerpt.offset = before.front();
    excerpt.linesBefore = dropped;
    excerpt.bytes.resize(std::min(stop - excerpt.offset, kMaxExcerpt));
    excerpt.bytes.resize(source.ReadAt(excerpt.bytes.data(), excerpt.bytes.size(), excerpt.offset));
    return excerpt;
}

ByteChange ValueChange(std::string_view fileBytes, std::string_view section, std::string_view key,
                       std::string_view value) {
    if (!IsUtf16Le(fileBytes)) {
        return ini_text::ValueSplice(fileBytes, section, key, value);
    }
    // Code units become byte offsets behind the mark; an odd last byte stays after them.
    const TextChange<char16_t> splice = ini_text::ValueSplice<char16_t>(
        Utf16Body(fileBytes), text_encoding::Utf8ToUtf16(section), text_encoding::Utf8ToUtf16(key),
        text_encoding::Utf8ToUtf16(value));
    return {kUtf16LeMark.size() + 2 * splice.offset, 2 * splice.removed,
            text_encoding::ToUtf16LeBytes(splice.inserted)};
}

} // namespace ini_document
