// The program ignores its command line: Qt's own options in it (-reverse, -platform,
// -style) change nothing, because Qt is given the program's name alone.
#include "gui_test_support.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyle>

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qtOptionsDoNotAct();
};

void CommandLineTest::qtOptionsDoNotAct() {
    QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("command_line_test")});
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    MainWindowFixture fixture;
    QVERIFY(fixture.Start());
    QCOMPARE(fixture.Window().windowTitle(), QStringLiteral("VAT Rate Updater"));
    QCOMPARE(fixture.Find<QGroupBox>("GroupBox2")->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(fixture.ButtonUpdate()->geometry(), QRect(220, 24, 75, 25));
}

// Options that Qt would act on, among them a platform that does not exist: were it taken,
// Qt would stop the program.
int main(int, char**) {
    char name[] = "command_line_test";
    char reverse[] = "-reverse";
    char platform[] = "-platform";
    char nowhere[] = "no-such-platform";
    char style[] = "-style";
    char fusion[] = "fusion";
    char title[] = "-qwindowtitle";
    char other[] = "Other";
    char* argv[] = {name, reverse, platform, nowhere, style, fusion, title, other, nullptr};
    TApplication application(8, argv);
    CommandLineTest test;
    char* testArgv[] = {name, nullptr};
    return QTest::qExec(&test, 1, testArgv);
}

#include "command_line_test.moc"
