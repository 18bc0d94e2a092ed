// The rate crosses between the file and the user's text: an 8-bit file in the Windows ANSI
// code page of the user's language, a UTF-16LE file as its text. What the user leaves as
// it is goes back byte for byte; what the file cannot hold is refused, the file untouched.
#include "form_under_test.h"
#include "ini_test_util.h"
#include "locale_environment.h"
#include "settings/ini_file.h"
#include "settings/rate_file.h"
#include "status_texts.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;
using namespace std::string_literals;

const std::string& kSuccess = status_texts::kUpdated;

struct Language {
    const char* locale;
    const char* codePage;
};
constexpr Language kLanguages[] = {
    {"pl_PL.UTF-8", "Windows-1250"}, {"ru_RU.UTF-8", "Windows-1251"},
    {"en_GB.UTF-8", "Windows-1252"}, {"el_GR.UTF-8", "Windows-1253"},
    {"tr_TR.UTF-8", "Windows-1254"}, {"lt_LT.UTF-8", "Windows-1257"},
};

std::string Bytes(int from, int to) {
    std::string bytes;
    for (int value = from; value <= to; ++value) {
        if (value != '\n' && value != '\r')
            bytes += static_cast<char>(value);
    }
    return bytes;
}

// Values that read back as they stand: no blank or quote at either end, no line break.
const struct {
    const char* name;
    std::string value;
} kStoredValues[] = {
    {"20 and a euro sign in Windows-1252", "20 \x80"},
    {"every byte from 0x01 to 0xFF but CR and LF", "x" + Bytes(0x01, 0xFF) + "x"},
    {"the bytes Windows-1252 leaves undefined", "\x81\x8D\x8F\x90\x9D"},
    {"2047 bytes, the longest value read", std::string(2047, '\xFF')},
};

// The rest of the file holds every byte value, NUL, CR and LF among them.
std::string FileWithRate(const std::string& value) {
    return "; " + Bytes(0x00, 0xFF) + "\r\n[Veltrane]\r\nVATRate=" + value +
           "\r\nNote=" + Bytes(0x80, 0xFF) + "\n\0\r"s;
}

// The settings file as a window loads and updates it, with a rate box that holds its text
// as UTF-16, as a real one does: what it is given must be UTF-8 text, or it shows (and
// later gives back) U+FFFD in its place.
class RateText : public ::testing::Test {
protected:
    std::string Load() {
        EXPECT_TRUE(form_.LoadSettingsFile(path_));
        rate_ = text_encoding::Utf8ToUtf16(form_.rate);
        return text_encoding::Utf16ToUtf8(rate_);
    }
    void Update() {
        form_.rate = text_encoding::Utf16ToUtf8(rate_);
        form_.SettingsFile = path_;
        form_.ButtonUpdateClick();
        status_ = form_.status;
    }
    void Type(std::string_view utf8) { rate_ = text_encoding::Utf8ToUtf16(utf8); }

    TempDir dir_;
    std::string path_ = dir_.File("veltrane.vlt");
    FormUnderTest form_;
    std::u16string rate_;
    std::string status_;
};

TEST_F(RateText, UneditedUpdateKeepsEveryByteInEachCodePage) {
    for (const Language& language : kLanguages) {
        const LocaleEnvironment locale(language.locale);
        for (const auto& row : kStoredValues) {
            SCOPED_TRACE(std::string(language.codePage) + ": " + row.name);
            const std::string before = FileWithRate(row.value);
            WriteFile(path_, before);
            Load();
            Update();
            EXPECT_EQ(status_, kSuccess);
            EXPECT_EQ(ReadFile(path_), before);
        }
    }
}

// Shown as Windows shows it, and what is typed stored as Windows stores it.
TEST_F(RateText, CrossesInTheCodePageOfTheLanguage) {
    const struct {
        const char* locale;
        std::string bytes;
        std::string text;
    } cases[] = {
        {nullptr, "20 \x80", "20 \u20AC"},
        {"en_US.UTF-8", "\x80", "\u20AC"},
        {"pl_PL.UTF-8", "23 z\xB3", "23 z\u0142"},
        {"ru_RU.UTF-8", "\xCD\xC4\xD1 20", "\u041D\u0414\u0421 20"},
        {"el_GR.UTF-8", "\xD6\xD0\xC1 24", "\u03A6\u03A0\u0391 24"},
        {"tr_TR.UTF-8", "KDV \xFE", "KDV \u015F"},
        {"lv_LV.UTF-8", "PVN \xE2", "PVN \u0101"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const LocaleEnvironment locale(row.locale);
        WriteFile(path_, "[Veltrane]\r\nVATRate=\r\n");
        Type(row.text);
        Update();
        EXPECT_EQ(status_, kSuccess);
        EXPECT_EQ(ReadFile(path_), "[Veltrane]\r\nVATRate=" + row.bytes + "\r\n");
        EXPECT_EQ(Load(), row.text);
    }
}

TEST_F(RateText, RefusesACharacterTheCodePageLacksAndLeavesTheFile) {
    const struct {
        const char* locale;
        std::string typed;
        std::string reason;
    } cases[] = {
        {"en_GB.UTF-8", "20 \u20BD",
         "the code page Windows-1252 has no character '\u20BD' (U+20BD)"},
        {"de_DE.UTF-8", "\u0100", "the code page Windows-1252 has no character '\u0100' (U+0100)"},
        {"ru_RU.UTF-8", "19 \u00E9\u00E8",
         "the code page Windows-1251 has no character '\u00E9' (U+00E9)"},
        {"el_GR.UTF-8", "\U0001F600",
         "the code page Windows-1253 has no character '\U0001F600' (U+1F600)"},
    };
    const std::string before = FileWithRate("17.5");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.reason);
        const LocaleEnvironment locale(row.locale);
        for (const bool exists : {true, false}) {
            if (exists)
                WriteFile(path_, before);
            else
                std::remove(path_.c_str());
            try {
                static_cast<void>(rate_file::StoreRate(path_, row.typed, false));
                ADD_FAILURE() << "no exception";
            } catch (const EIniFileException& error) {
                EXPECT_EQ(error.what(), "Unable to write to " + path_ + ": " + row.reason);
            }
            EXPECT_EQ(test_support::Exists(path_), exists);
            if (exists) {
                EXPECT_EQ(ReadFile(path_), before);
            }
        }
    }
}

// The command-line companion may be handed bytes that are no UTF-8 text, and the window
// hands over a lone surrogate as such bytes.
TEST_F(RateText, RefusesTextThatIsNotUtf8) {
    const std::string before = FileWithRate("17.5");
    WriteFile(path_, before);
    for (const std::string typed : {"20 \x80", "\xC3", "\xED\xA0\x80"}) {
        try {
            static_cast<void>(rate_file::StoreRate(path_, typed, false));
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& error) {
            EXPECT_EQ(error.what(),
                      "Unable to write to " + path_ + ": the rate is not valid Unicode text");
        }
        EXPECT_EQ(ReadFile(path_), before);
    }
}

TEST_F(RateText, KeepsUtf16LeFilesInUnicodeWhateverTheLanguage) {
    const LocaleEnvironment locale("en_GB.UTF-8");
    const std::string before =
        Utf16LeFile("[Veltrane]\r\nVATRate=20 \u20AC \u041D\u0414\u0421 \U0001F600\r\n");
    WriteFile(path_, before);
    EXPECT_EQ(Load(), "20 \u20AC \u041D\u0414\u0421 \U0001F600");
    Update();
    EXPECT_EQ(status_, kSuccess);
    EXPECT_EQ(ReadFile(path_), before);

    Type("\u03A6\u03A0\u0391 \u0100");
    Update();
    EXPECT_EQ(status_, kSuccess);
    EXPECT_EQ(ReadFile(path_), Utf16LeFile("[Veltrane]\r\nVATRate=\u03A6\u03A0\u0391 \u0100\r\n"));
}

// A UTF-16LE file may hold a code unit that pairs with nothing, which no UTF-8 can hold:
// an unedited update puts it back unit for unit, where U+FFFD would replace it unseen; the
// same unit typed into any other value is refused, the file untouched.
TEST_F(RateText, CarriesALoneSurrogateOfAUtf16LeFileBackUnedited) {
    const std::string mark(text_encoding::kUtf16LeMark);
    const std::string before = mark + "[\0V\0e\0l\0t\0r\0a\0n\0e\0]\0\r\0\n\0"
                                      "V\0A\0T\0R\0a\0t\0e\0=\0"
                                      "2\0\x00\xD8"
                                      "1\0\r\0\n\0"s;
    WriteFile(path_, before);
    Load();
    EXPECT_EQ(rate_, u"2\xD800"
                     u"1");
    Update();
    EXPECT_EQ(status_, kSuccess);
    EXPECT_EQ(ReadFile(path_), before);
    for (const std::u16string typed : {u"3\xD800"
                                       u"1",
                                       u"\xDC00"}) {
        rate_ = typed;
        EXPECT_THROW(Update(), EIniFileException);
        EXPECT_EQ(ReadFile(path_), before);
    }
}

TEST_F(RateText, TellsHowTheFileStoresText) {
    const struct {
        const char* name;
        std::string file;
        std::optional<TTextEncoding> encoding;
    } cases[] = {
        {"8-bit", "[Veltrane]\r\nVATRate=\xE9\r\n", TTextEncoding::EightBit},
        {"UTF-16LE", Utf16LeFile("[Veltrane]\r\nVATRate=\u00E9\r\n"), TTextEncoding::Utf16Le},
        {"UTF-16BE is read as bytes", Utf16BeFile("[Veltrane]\r\nVATRate=1\r\n"), std::nullopt},
        {"no value", "[Veltrane]\r\n", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WriteFile(path_, row.file);
        const std::optional<TStoredString> stored =
            TIniFile(path_).ReadStoredString("Veltrane", "VATRate");
        ASSERT_EQ(stored.has_value(), row.encoding.has_value());
        if (stored) {
            EXPECT_EQ(stored->encoding, *row.encoding);
        }
    }
}

} // namespace
