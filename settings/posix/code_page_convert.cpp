// Conversions of the Windows code pages through glibc's iconv, which knows them as "CP1252"
// and so on.
#include "settings/common/code_page.h"
#include "settings/common/text_encoding.h"

#include <cerrno>
#include <iconv.h>
#include <system_error>

namespace code_page {
namespace {

// One iconv conversion, open for as long as the object lives. The encodings used here
// keep no shift state, so a conversion can stop at a refused sequence and go on after it.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : descriptor_(iconv_open(to.c_str(), from.c_str())) {
        if (descriptor_ == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(),
                                    "no conversion from " + from + " to " + to);
    }
    ~Converter() { iconv_close(descriptor_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends to `out` what `input` converts to, up to the first sequence iconv refuses;
    // returns how many bytes of `input` were converted.
    std::size_t Convert(std::string_view input, std::string& out) {
        char* in = const_cast<char*>(input.data()); // iconv's signature; it never writes there
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            // Room for the longest outcome: three UTF-8 bytes for each byte of a code page.
            const std::size_t start = out.size();
            out.resize(start + 4 * inLeft);
            char* next = out.data() + start;
            std::size_t outLeft = 4 * inLeft;
            const std::size_t result = iconv(descriptor_, &in, &inLeft, &next, &outLeft);
            out.resize(out.size() - outLeft);
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                break;
        }
        return input.size() - inLeft;
    }

private:
    iconv_t descriptor_;
};

std::string IconvName(CodePage codePage) {
    return "CP" + std::to_string(codePage);
}

// Windows gives these bytes, which their code pages leave undefined, characters of the
// private use area.
struct PrivateUseByte {
    CodePage codePage;
    unsigned char byte;
    char32_t character;
};
constexpr PrivateUseByte kPrivateUseBytes[] = {
    {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB},
    {1257, 0xA1, 0xF8FC}, {1257, 0xA5, 0xF8FD},
};

// The character Windows gives a byte the code page leaves undefined. iconv refuses such
// bytes, where Windows gives the other undefined bytes the character of the same value
// (0x81 gives U+0081), so that every byte value stands for a character and comes back.
char32_t UndefinedByteCharacter(CodePage codePage, unsigned char byte) {
    for (const PrivateUseByte& entry : kPrivateUseBytes) {
        if (entry.codePage == codePage && entry.byte == byte)
            return entry.character;
    }
    return byte;
}

bool IsUndefined(CodePage codePage, unsigned char byte) {
    Converter decoder("UTF-8", IconvName(codePage));
    const char input = static_cast<char>(byte);
    std::string ignored;
    return decoder.Convert({&input, 1}, ignored) == 0;
}

// The undefined byte that stands for `character`, where one does.
std::optional<char> UndefinedByteFor(CodePage codePage, char32_t character) {
    for (unsigned value = 0x80; value <= 0xFF; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        if (UndefinedByteCharacter(codePage, byte) == character && IsUndefined(codePage, byte))
            return static_cast<char>(byte);
    }
    return std::nullopt;
}

} // namespace

std::string ToUtf8(std::string_view bytes, CodePage codePage) {
    Converter decoder("UTF-8", IconvName(codePage));
    std::string text;
    for (std::size_t done = 0; done < bytes.size();) {
        done += decoder.Convert(bytes.substr(done), text);
        if (done == bytes.size())
            break;
        text_encoding::AppendUtf8(
            text, UndefinedByteCharacter(codePage, static_cast<unsigned char>(bytes[done])));
        ++done;
    }
    return text;
}

Encoded FromUtf8(std::string_view text, CodePage codePage) {
    Converter encoder(IconvName(codePage), "UTF-8");
    Encoded encoded;
    for (std::size_t done = 0; done < text.size();) {
        done += encoder.Convert(text.substr(done), encoded.bytes);
        if (done == text.size())
            break;
        const char32_t character = text_encoding::NextCharacter(text, done);
        const std::optional<char> byte = UndefinedByteFor(codePage, character);
        if (!byte)
            return {{}, character};
        encoded.bytes += *byte;
    }
    return encoded;
}

} // namespace code_page
