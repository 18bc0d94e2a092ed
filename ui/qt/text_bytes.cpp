#include "ui/qt/text_bytes.h"

#include "settings/common/text_encoding.h"

#include <QByteArray>
#include <QFile>

namespace text_bytes {
namespace {

qsizetype Size(std::string_view bytes) {
    return static_cast<qsizetype>(bytes.size());
}

std::string FromByteArray(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Three bytes as generalized UTF-8 writes a surrogate code unit: never well-formed UTF-8.
void AppendSurrogate(std::string& bytes, char16_t unit) {
    bytes += static_cast<char>(0xE0 | (unit >> 12));
    bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (unit & 0x3F));
}

// A surrogate that pairs with nothing is no character, and toUtf8 would put "?" in its
// place, to be stored as if typed. Kept as its own bytes instead, it is refused by the
// settings logic, which takes only well-formed UTF-8.
std::string WithLoneSurrogates(const QString& text) {
    std::string bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a pair is one character, converted with its run
            continue;
        }
        if (!text[i].isSurrogate())
            continue;
        bytes += FromByteArray(text.sliced(runStart, i - runStart).toUtf8());
        AppendSurrogate(bytes, text[i].unicode());
        runStart = i + 1;
    }
    return bytes + FromByteArray(text.sliced(runStart).toUtf8());
}

} // namespace

QString ToText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), Size(bytes));
}

QString RateToText(std::string_view bytes) {
    const std::u16string units = text_encoding::Utf8ToUtf16(bytes);
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

std::string ToBytes(const QString& text) {
    if (!text.isValidUtf16())
        return WithLoneSurrogates(text);
    return FromByteArray(text.toUtf8());
}

QString PathToText(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), Size(path)));
}

std::string PathToBytes(const QString& path) {
    return FromByteArray(QFile::encodeName(path));
}

} // namespace text_bytes
