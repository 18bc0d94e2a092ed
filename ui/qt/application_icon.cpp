#include "ui/qt/application_icon.h"

#include "application_icon_pixels.h"

#include <QImage>
#include <QPixmap>

namespace application_icon {

// The pictures come as pixels, made from the PNG files when the program was built.
QIcon ApplicationIcon() {
    QIcon icon;
    for (const icon_pixels::Picture& picture : icon_pixels::kPictures) {
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.size,
                           picture.size, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace application_icon
