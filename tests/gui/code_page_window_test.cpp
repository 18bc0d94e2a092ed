// An 8-bit settings file seen through the window: its bytes show as the characters of the
// Windows ANSI code page of the user's language, and an update the user did not edit puts
// back the very same bytes. What the code page cannot hold is refused with the error box.
#include "gui_test_support.h"
#include "main_window_fixture.h"

#include <QApplication>

namespace {

// Every byte value but CR and LF (which end the line), between two letters so that no
// blank stands at either end of the value.
QByteArray EveryByteValue() {
    QByteArray bytes("x");
    for (int value = 1; value < 256; ++value) {
        if (value != '\n' && value != '\r')
            bytes += static_cast<char>(value);
    }
    return bytes + "x";
}

QByteArray FileWithRate(const QByteArray& rate) {
    return QByteArrayLiteral("; \x80\x81\xFF\r\n[Veltrane]\r\nVATRate=") + rate +
           QByteArrayLiteral("\r\nNote=\xAA\xD2\r\n");
}

// UTF-16LE code units as the file stores them, on this little-endian machine.
QByteArray Utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

class CodePageWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fixture_ = std::make_unique<MainWindowFixture>(); }
    void cleanup() {
        fixture_.reset();
        qunsetenv("LC_ALL");
    }

    void uneditedUpdateKeepsTheBytes_data();
    void uneditedUpdateKeepsTheBytes();
    void characterTheCodePageLacksIsRefused();
    void loneSurrogateIsRefusedNotStoredAsQuestionMark();
    void loneSurrogateOfAUtf16LeFileGoesBackUnedited();

private:
    MainWindowFixture& F() { return *fixture_; }
    std::unique_ptr<MainWindowFixture> fixture_;
};

void CodePageWindowTest::uneditedUpdateKeepsTheBytes_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown"); // null: not checked

    QTest::newRow("Windows-1252: 20 and a euro sign")
        << QByteArray("en_US.UTF-8") << QByteArray("20 \x80") << QStringLiteral("20 \u20AC");
    QTest::newRow("Windows-1252: bytes it leaves undefined are C1 controls")
        << QByteArray("de_DE.UTF-8") << QByteArray("\x81\x8D\x8F\x90\x9D")
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("Windows-1251: Russian")
        << QByteArray("ru_RU.UTF-8") << QByteArray("\xCD\xC4\xD1 20")
        << QStringLiteral("\u041D\u0414\u0421 20");
    QTest::newRow("Windows-1253: bytes Windows maps to private use")
        << QByteArray("el_GR.UTF-8") << QByteArray("\xAA\xD2\xFF")
        << QStringLiteral("\uF8F9\uF8FA\uF8FB");
    for (const char* locale :
         {"pl_PL.UTF-8", "ru_RU.UTF-8", "C", "el_GR.UTF-8", "tr_TR.UTF-8", "lt_LT.UTF-8"}) {
        QTest::addRow("every byte value, %s", locale)
            << QByteArray(locale) << EveryByteValue() << QString();
    }
}

void CodePageWindowTest::uneditedUpdateKeepsTheBytes() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    qputenv("LC_ALL", locale);
    F().WriteFile(QStringLiteral("veltrane.vlt"), FileWithRate(stored));
    QVERIFY(F().Start());
    ErrorBoxRecorder errors;
    if (!shown.isNull())
        QCOMPARE(F().EditRate()->text(), shown);

    QTest::keyClick(F().EditRate(), Qt::Key_Return);

    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), FileWithRate(stored));
    QCOMPARE(F().LabelMessage()->text(), SucceededText());
    QCOMPARE(errors.boxes.size(), 0);
}

void CodePageWindowTest::characterTheCodePageLacksIsRefused() {
    qputenv("LC_ALL", "en_GB.UTF-8");
    const QByteArray before = FileWithRate("20 \x80");
    F().WriteFile(QStringLiteral("veltrane.vlt"), before);
    QVERIFY(F().Start());
    ErrorBoxRecorder errors;

    F().EditRate()->setText(QStringLiteral("20 \u03A9"));
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);

    QCOMPARE(errors.boxes.size(), 1);
    QCOMPARE(errors.boxes[0].text, QStringLiteral("Unable to write to ") +
                                       F().PathOf(QStringLiteral("veltrane.vlt")) +
                                       QStringLiteral(": the code page Windows-1252 has no "
                                                      "character '\u03A9' (U+03A9)"));
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), before);
    QCOMPARE(F().LabelMessage()->text(), FoundText(F().PathOf(QStringLiteral("veltrane.vlt"))));
    QCOMPARE(F().EditRate()->text(), QStringLiteral("20 \u03A9"));
}

// Qt's own conversion would turn it into "?", which would then be stored as if typed.
void CodePageWindowTest::loneSurrogateIsRefusedNotStoredAsQuestionMark() {
    qputenv("LC_ALL", "en_GB.UTF-8");
    const QByteArray before = FileWithRate("20");
    F().WriteFile(QStringLiteral("veltrane.vlt"), before);
    QVERIFY(F().Start());
    ErrorBoxRecorder errors;

    F().EditRate()->setText(QStringLiteral("2") + QChar(0xD800) + QStringLiteral("1"));
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);

    QCOMPARE(errors.boxes.size(), 1);
    QCOMPARE(errors.boxes[0].text, QStringLiteral("Unable to write to ") +
                                       F().PathOf(QStringLiteral("veltrane.vlt")) +
                                       QStringLiteral(": the rate is not valid Unicode text."));
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), before);
}

// A UTF-16LE file may hold a code unit that pairs with nothing: the box shows it as it is,
// and an unedited update puts it back unit for unit instead of a U+FFFD.
void CodePageWindowTest::loneSurrogateOfAUtf16LeFileGoesBackUnedited() {
    const QString rate = QStringLiteral("2") + QChar(0xD800) + QStringLiteral("1");
    const QByteArray before =
        QByteArrayLiteral("\xFF\xFE") + Utf16Le(QStringLiteral("[Veltrane]\r\nVATRate=") + rate +
                                                QStringLiteral("\r\nNote=\u20AC\r\n"));
    F().WriteFile(QStringLiteral("veltrane.vlt"), before);
    QVERIFY(F().Start());
    QCOMPARE(F().EditRate()->text(), rate);
    ErrorBoxRecorder errors;

    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);

    QCOMPARE(errors.boxes.size(), 0);
    QCOMPARE(F().LabelMessage()->text(), SucceededText());
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), before);
}

VRU_GUI_TEST_MAIN(CodePageWindowTest)
#include "code_page_window_test.moc"
