// Yardsticks for the program's start-up: an empty Qt window of the same size, shown and
// run until it is closed; with --text, the same window showing one line of text, which
// pays what any window with text pays (the font system's start and the drawing of glyphs).
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QWidget window;
    window.setWindowTitle(withText ? QStringLiteral("Bare Qt Window With Text")
                                   : QStringLiteral("Bare Qt Window"));
    window.setFixedSize(434, 250);
    if (withText)
        (new QLabel(QStringLiteral("VAT Rate Updater"), &window))->move(16, 16);
    window.show();
    return QApplication::exec();
}
