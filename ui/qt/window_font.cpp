#include "ui/qt/window_font.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <climits>

namespace window_font {
namespace {

constexpr int kLineHeight = 13;
constexpr int kSmallestPixelSize = 8;

} // namespace

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void NarrowUntil(QWidget& window, const std::function<bool()>& textsFit) {
    // The layout's lines are 13 pixels apart; a font with taller lines (Noto Sans) is made
    // smaller until its lines fit, or two-line texts would lose their second line.
    QFont font = window.font();
    while (QFontMetrics(font).height() > kLineHeight && font.pixelSize() > kSmallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    window.setFont(font);
    // Where the font has a condensed face (DejaVu Sans does), the font system picks it;
    // otherwise Qt scales the glyphs' widths.
    for (const int stretch : {100, 95, 90, 85, 80, 75}) {
        font.setStretch(stretch);
        window.setFont(font);
        if (textsFit())
            return;
    }
}

bool TextFits(const QLabel& label, const QString& text) {
    const int flags = label.wordWrap() ? Qt::TextWordWrap : 0;
    const QRect needed =
        QFontMetrics(label.font()).boundingRect(QRect(0, 0, label.width(), INT_MAX), flags, text);
    return needed.width() <= label.width() && needed.height() <= label.height();
}

} // namespace window_font
