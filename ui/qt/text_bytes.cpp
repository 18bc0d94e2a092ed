#include "ui/qt/text_bytes.h"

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

std::string ToBytes(const QString& text) {
    return FromByteArray(text.toUtf8());
}

QString PathToText(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), Size(path)));
}

std::string PathToBytes(const QString& path) {
    return FromByteArray(QFile::encodeName(path));
}

} // namespace text_bytes
