#include "settings/rate_file.h"

#include "settings/common/code_page.h"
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
// layer) in a UTF-16LE one.
std::string StoredForm(const std::string& settingsFile, const std::string& rate,
                       TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf16Le)
        return rate;
    return EightBitValue(settingsFile, rate);
}

} // namespace

std::string ReadRate(const std::string& settingsFile) {
    if (const auto stored = TIniFile(settingsFile).ReadStoredString(kSection, kRateKey))
        return ToUserText(*stored);
    return std::string(kDefaultRate);
}

bool WriteRate(const std::string& settingsFile, const std::string& rate) {
    if (!text_encoding::IsUtf8(rate))
        throw EIniFileException("Unable to write to " + settingsFile +
                                ": the rate is not valid Unicode text");
    TIniFile ini(settingsFile);
    std::string written;
    TTextEncoding writtenAs = TTextEncoding::EightBit;
    ini.WriteString(kSection, kRateKey, [&](TTextEncoding encoding) {
        writtenAs = encoding;
        return written = StoredForm(settingsFile, rate, encoding);
    });
    const auto stored = ini.ReadStoredString(kSection, kRateKey);
    return stored && stored->encoding == writtenAs && stored->value == written;
}

} // namespace rate_file
