// Making the window loads the fonts it draws with and no other: not the application's font,
// which a line edit lays out its text in while it is being made. Each font Qt loads is one
// more match in the font system at every start. Qt reports each font it looks up under the
// logging category qt.text.font.match; the test records those reports from the start of
// the process until its window is shown, then checks them. A program of its own, since a
// font once loaded stays in Qt's cache for the life of the process.
#include "gui_test_support.h"
#include "main_window_fixture.h"

#include <QFontInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace {

QStringList lookups;

void RecordLookup(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg && context.category &&
        QLatin1StringView(context.category) == QLatin1StringView("qt.text.font.match"))
        lookups.append(message);
}

// "family: Liberation Sans [-- any --] ... pixelSize: 11" as "Liberation Sans/11".
QStringList FontsLookedUp() {
    static const QRegularExpression request(
        QStringLiteral("family: ([^\\[\\n]*?) \\[.*?pixelSize: (\\d+)"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList fonts;
    for (const QString& message : lookups) {
        const QRegularExpressionMatch match = request.match(message);
        if (match.hasMatch())
            fonts.append(match.captured(1) + QLatin1Char('/') + match.captured(2));
    }
    return fonts;
}

int Fail(const char* what, const QStringList& fonts) {
    std::fprintf(stderr, "FAIL: %s; fonts looked up: %s\n", what,
                 qPrintable(fonts.join(QStringLiteral(", "))));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    qInstallMessageHandler(RecordLookup);
    TApplication application(argc, argv);
    MainWindowFixture fixture;
    const bool started = fixture.Start();
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=false"));

    const QStringList fonts = FontsLookedUp();
    if (!started)
        return Fail("the window did not show", fonts);
    if (fonts.isEmpty())
        return Fail("Qt reported no font lookups, so the test sees nothing", fonts);
    const QFont applicationFont = QApplication::font();
    const QString applicationLookup = applicationFont.family() + QLatin1Char('/') +
                                      QString::number(QFontInfo(applicationFont).pixelSize());
    if (fonts.contains(applicationLookup))
        return Fail(
            qPrintable(
                QStringLiteral("the application's font %1 was loaded").arg(applicationLookup)),
            fonts);
    // A generic family ("sans-serif", where none of the window's fonts is installed) is
    // looked up under the names of the fonts that stand in for it.
    const QString family = fixture.Window().font().family() + QLatin1Char('/');
    if (family == QStringLiteral("sans-serif/"))
        return 0;
    for (const QString& font : fonts) {
        if (!font.startsWith(family))
            return Fail(qPrintable(QStringLiteral("a font of another family, %1").arg(font)),
                        fonts);
    }
    std::printf("PASS: fonts looked up: %s\n", qPrintable(fonts.join(QStringLiteral(", "))));
    return 0;
}
