#include "ui/qt/application_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace application_icon {
namespace {

// Read as the PNG it is, by Qt's own reader: a file whose format Qt is left to find out has
// it load each of its image format plugins to ask them, some milliseconds at every start.
QPixmap ReadPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(ReadPng(QStringLiteral(":/vat-rate-updater/icon-%1.png").arg(size)));
    return icon;
}

} // namespace application_icon
