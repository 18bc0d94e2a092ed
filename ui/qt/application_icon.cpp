#include "ui/qt/application_icon.h"

#include <QPixmap>
#include <QString>

namespace application_icon {

QIcon ApplicationIcon() {
    QIcon icon;
    // Read as PNG, which Qt reads itself: a file whose format is left to be found out has
    // Qt load each of its image format plugins to ask it, a few milliseconds at start.
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap(QStringLiteral(":/vat-rate-updater/icon-%1.png").arg(size), "PNG"));
    return icon;
}

} // namespace application_icon
