#include "settings/common/ini_document.h"
#include "settings/common/ini_rules.h"
#include "settings/common/text_encoding.h"

namespace ini_document {

using text_encoding::kUtf16LeMark;

ValueScan::ValueScan(std::string_view section, std::string_view key, std::size_t maxBytes)
    : section_(section), key_(key), maxBytes_(maxBytes) {}

ValueScan::~ValueScan() = default;
ValueScan::ValueScan(ValueScan&&) noexcept = default;

bool ValueScan::Advance(std::string_view bytes, bool ended) {
    if (known_)
        return true;
    given_ = bytes.size();
    searched_ = 0;
    // The first two bytes tell the encoding.
    if (kind_ == Kind::Unknown && !ended && bytes.size() < kUtf16LeMark.size())
        return false;
    const std::size_t markBytes = kind_ == Kind::Unknown ? StartEngine(bytes) : 0;
    if (kind_ == Kind::Utf16Le)
        return AdvanceUtf16(bytes.substr(markBytes), ended);
    const bool done = eightBit_->Advance(bytes, ended);
    searched_ = eightBit_->Searched();
    return done && Finish();
}

// The engine for the file's encoding; how many bytes its mark takes.
std::size_t ValueScan::StartEngine(std::string_view bytes) {
    if (!bytes.starts_with(kUtf16LeMark)) {
        kind_ = Kind::EightBit;
        eightBit_.emplace(section_, key_, maxBytes_);
        return 0;
    }
    kind_ = Kind::Utf16Le;
    // A value cut at a character boundary needs the units past the cut: each gives at
    // least one byte, and a pair at the cut two more.
    utf16_.emplace(text_encoding::Utf8ToUtf16(section_), text_encoding::Utf8ToUtf16(key_),
                   maxBytes_ + 2);
    searched_ = kUtf16LeMark.size();
    return kUtf16LeMark.size();
}

// Code units are kept here until searched; only an odd last byte stays with the reader.
bool ValueScan::AdvanceUtf16(std::string_view body, bool ended) {
    const std::size_t whole = body.size() / 2 * 2;
    units_ += text_encoding::FromUtf16LeBytes(body.substr(0, whole));
    const bool done = utf16_->Advance(units_, ended);
    units_.erase(0, utf16_->Searched());
    searched_ += whole;
    return done && Finish();
}

bool ValueScan::PassZeros(std::uint64_t count) {
    if (known_ || searched_ != given_ || count > SIZE_MAX)
        return false;
    if (kind_ == Kind::EightBit) {
        eightBit_->PassNuls(static_cast<std::size_t>(count));
        return true;
    }
    if (kind_ != Kind::Utf16Le || !units_.empty() || count % 2 != 0)
        return false;
    utf16_->PassNuls(static_cast<std::size_t>(count / 2));
    return true;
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

// Code units become byte offsets behind the mark; an odd last byte stays after them.
ByteChange ValueScan::Change(std::string_view value) const {
    if (kind_ != Kind::Utf16Le) {
        const std::string_view section = ini_rules::TrimBlanks(std::string_view(section_));
        const std::string_view key = ini_rules::TrimBlanks(std::string_view(key_));
        return ini_engine::SpliceAt(eightBit_ ? eightBit_->Place() : ini_engine::EntryPlace<char>{},
                                    section, key, value);
    }
    const std::u16string section = text_encoding::Utf8ToUtf16(section_);
    const std::u16string key = text_encoding::Utf8ToUtf16(key_);
    const TextChange<char16_t> splice = ini_engine::SpliceAt<char16_t>(
        utf16_->Place(), ini_rules::TrimBlanks(std::u16string_view(section)),
        ini_rules::TrimBlanks(std::u16string_view(key)), text_encoding::Utf8ToUtf16(value));
    return {kUtf16LeMark.size() + 2 * splice.offset, 2 * splice.removed,
            text_encoding::ToUtf16LeBytes(splice.inserted)};
}

} // namespace ini_document
