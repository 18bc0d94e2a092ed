#include "ui/qt/window_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <climits>

namespace window_font {
namespace {

constexpr int kLineHeight = 13;
constexpr int kSmallestPixelSize = 8;

// The first of the fonts the layout was drawn for that is installed, otherwise the font
// system's sans-serif font. Only an installed font is named: for each font named that is
// missing, Qt asks the font system for a list of stand-ins (some milliseconds), once more
// for each size, weight and width the window uses.
QStringList InstalledFamily() {
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"MS Sans Serif", "Liberation Sans", "Arimo", "Arial"}) {
        if (installed.contains(QLatin1StringView(family), Qt::CaseInsensitive))
            return {QString::fromLatin1(family)};
    }
    return {QStringLiteral("sans-serif")};
}

} // namespace

QFont WindowFont() {
    QFont font;
    font.setFamilies(InstalledFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStretch(QFont::Unstretched);
    return font;
}

void NarrowUntil(QWidget& window, const std::function<bool()>& textsFit) {
    // The layout's lines are 13 pixels apart; a font with taller lines (Noto Sans) is made
    // smaller until its lines fit, or two-line texts would lose their second line.
    // Each change of the window's font reaches every widget in it and loads a font, which
    // the start of the program waits for: the font is changed only where it must be.
    QFont font = window.font();
    while (QFontMetrics(font).height() > kLineHeight && font.pixelSize() > kSmallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    if (font != window.font())
        window.setFont(font);
    if (textsFit())
        return;
    // Where the font has a condensed face (DejaVu Sans does), the font system picks it;
    // otherwise Qt scales the glyphs' widths.
    for (const int stretch : {95, 90, 85, 80, 75}) {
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
