#include "ui/qt/text_bytes.h"

#include "settings/user_text.h"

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

} // namespace

QString ToText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), Size(bytes));
}

QString RateToText(std::string_view bytes) {
    const std::u16string units = user_text::ToUtf16(bytes);
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

// Not toUtf8, which would put "?" in the place of a surrogate that pairs with nothing, to
// be stored as if typed (see settings/user_text.h).
std::string ToBytes(const QString& text) {
    return user_text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                 static_cast<std::size_t>(text.size())));
}

std::string PathToBytes(const QString& path) {
    return FromByteArray(QFile::encodeName(path));
}

} // namespace text_bytes
