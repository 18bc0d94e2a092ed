#include "settings/rate_file.h"

#include "settings/common/code_page.h"
#include "settings/common/file_replace.h"
#include "settings/common/file_system.h"
#include "settings/common/ini_document.h"
#include "settings/common/line_diff.h"
#include "settings/common/text_encoding.h"
#include "settings/ini_file.h"
#include "settings/settings_texts.h"

namespace rate_file {
namespace {

using namespace settings_texts;

std::string ToUserText(const TStoredString& stored) {
    if (stored.encoding == TTextEncoding::Utf16Le)
        return stored.value; // already UTF-8
    return code_page::ToUtf8(stored.value, code_page::UserCodePage());
}

[[noreturn]] void RefuseText(const std::string& settingsFile) {
    throw EIniFileException("Unable to write to " + settingsFile +
                            ": the rate is not valid Unicode text");
}

// The bytes that stand for `rate` in an 8-bit file; refuses a character the code page
// lacks rather than store a stand-in such as "?", which would change the rate unseen.
std::string EightBitValue(const std::string& settingsFile, const std::string& rate) {
    const code_page::CodePage codePage = code_page::UserCodePage();
    code_page::Encoded encoded = code_page::FromUtf8(rate, codePage);
    if (encoded.unrepresentable)
        throw EIniFileException("Unable to write to " + settingsFile + ": the code page " +
                                code_page::Name(codePage) + " has no character " +
                                code_page::CharacterName(*encoded.unrepresentable));
    return std::move(encoded.bytes);
}

// The value as the file stores it: bytes in an 8-bit file, UTF-8 (converted by the INI
// layer) in a UTF-16LE one. Text that is not UTF-8 is no rate, but for the lone surrogates
// a UTF-16LE file may hold, which the write checks against the file itself.
std::string StoredForm(const std::string& settingsFile, const std::string& rate,
                       TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf16Le) {
        if (!text_encoding::IsUtf8WithLoneSurrogates(rate))
            RefuseText(settingsFile);
        return rate;
    }
    if (!text_encoding::IsUtf8(rate))
        RefuseText(settingsFile);
    return EightBitValue(settingsFile, rate);
}

// The diff of the change, from the file's lines around it; empty where those were too long
// to read whole.
std::string Diff(const TFileExcerpt& excerpt, const ByteChange& change, TTextEncoding encoding,
                 const std::string& label) {
    if (change.offset < excerpt.offset ||
        change.offset + change.removed > excerpt.offset + excerpt.bytes.size())
        return {};
    const std::size_t offset = change.offset - excerpt.offset;
    if (encoding == TTextEncoding::EightBit) {
        const code_page::CodePage codePage = code_page::UserCodePage();
        return line_diff::Unified<char>(
            excerpt.bytes, offset, change.removed, change.inserted, label,
            [codePage](std::string_view line) { return code_page::ToUtf8(line, codePage); },
            excerpt.linesBefore);
    }
    // Offsets count bytes; the text counts code units.
    const std::u16string text = text_encoding::FromUtf16LeBytes(excerpt.bytes);
    const std::u16string inserted = text_encoding::FromUtf16LeBytes(change.inserted);
    return line_diff::Unified<char16_t>(
        text, offset / 2, change.removed / 2, inserted, label,
        [](std::u16string_view line) { return text_encoding::Utf16ToUtf8(line); },
        excerpt.linesBefore);
}

// One write of the rate, or its plan: the value chosen for the file's encoding and the
// change seen before it is made, through the same calls either way.
class RateEdit {
public:
    RateEdit(const std::string& settingsFile, const std::string& rate, bool describe)
        : settingsFile_(settingsFile), rate_(rate), describe_(describe) {}

    std::string ValueFor(TTextEncoding encoding) {
        encoding_ = encoding;
        return written_ = StoredForm(settingsFile_, rate_, encoding);
    }

    void Watch(const TIniFile::TWriteSight& sight) {
        const std::optional<std::string>& stored = sight.stored;
        // A lone surrogate cannot be typed on purpose: only the value read from the file
        // and given back unedited may hold one.
        if (!text_encoding::IsUtf8(rate_) && stored != rate_)
            RefuseText(settingsFile_);
        if (stored && (describe_ || !text_encoding::IsUtf8(rate_)))
            result_.before = ToUserText({*stored, encoding_});
        result_.changesBytes = sight.changesBytes;
        const std::string readBack =
            ini_document::ValueReadBack(written_, encoding_, TIniFile::kMaxValueLength);
        result_.readsBackSame = readBack == written_;
        result_.readBack = ToUserText({readBack, encoding_});
        if (describe_)
            result_.diff = Diff(sight.excerpt(), sight.change, encoding_, settingsFile_);
    }

    // What it found and planned; for a write, before the read back.
    RateWrite& Result() { return result_; }
    const std::string& Written() const { return written_; }
    TTextEncoding Encoding() const { return encoding_; }

    TIniFile::ValueForEncoding ValueCallback() {
        return [this](TTextEncoding encoding) { return ValueFor(encoding); };
    }
    TIniFile::WriteWatch WatchCallback() {
        return [this](const TIniFile::TWriteSight& sight) { Watch(sight); };
    }

private:
    const std::string& settingsFile_;
    const std::string& rate_;
    bool describe_;
    TTextEncoding encoding_ = TTextEncoding::EightBit;
    std::string written_;
    RateWrite result_;
};

} // namespace

std::optional<std::string> ReadStoredRate(const std::string& settingsFile) {
    if (const auto stored = TIniFile(settingsFile).ReadStoredString(kSection, kRateKey))
        return ToUserText(*stored);
    return std::nullopt;
}

RateWrite StoreRate(const std::string& settingsFile, const std::string& rate, bool describe) {
    TIniFile ini(settingsFile);
    RateEdit edit(settingsFile, rate, describe);
    // A hard link cannot be kept where overlayfs copies the file up; the write still is
    // right for the name given, so it is told, not refused.
    const std::uint64_t namesBefore = file_system::OverlayLinkCount(settingsFile);
    ini.WriteString(kSection, kRateKey, edit.ValueCallback(), edit.WatchCallback());
    RateWrite& result = edit.Result();
    if (namesBefore > 1 && file_system::OverlayLinkCount(settingsFile) < namesBefore)
        result.warnings.push_back("'" + settingsFile +
                                  "' lies on overlayfs, which gave it a copy of its own when it "
                                  "was written: its other names (hard links) keep the old rate.");
    const auto stored = ini.ReadStoredString(kSection, kRateKey);
    result.readsBackSame =
        stored && stored->encoding == edit.Encoding() && stored->value == edit.Written();
    result.readBack = stored ? ToUserText(*stored) : std::string(kDefaultRate);
    return std::move(result);
}

RateWrite PlanRate(const std::string& settingsFile, const std::string& rate) {
    RateEdit edit(settingsFile, rate, true);
    TIniFile(settingsFile)
        .PlanString(kSection, kRateKey, edit.ValueCallback(), edit.WatchCallback());
    return std::move(edit.Result());
}

void Tidy(const std::string& settingsFile) noexcept {
    file_replace::RemoveAbandoned(settingsFile);
}

} // namespace rate_file
