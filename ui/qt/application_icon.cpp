#include "ui/qt/application_icon.h"

#include <QString>

namespace application_icon {

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/vat-rate-updater/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace application_icon
