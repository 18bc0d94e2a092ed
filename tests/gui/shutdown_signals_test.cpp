// SIGTERM, SIGHUP and SIGINT end the program's loop from within the loop: a handler that is
// writing when one arrives finishes first, and an open dialog's loop ends too.
#include "app/qt/shutdown_signals.h"
#include "gui_test_support.h"
#include "main_window_fixture.h"
#include "ui/qt/settings_file_dialog.h"

#include <QTimer>
#include <csignal>

namespace {

const QByteArray kRate20 = QByteArrayLiteral("[Veltrane]\r\nVATRate=20\r\n");

} // namespace

class ShutdownSignalsTest : public QObject {
    Q_OBJECT

public:
    explicit ShutdownSignalsTest(const ShutdownSignals& shutdown) : shutdown_(shutdown) {}

private Q_SLOTS:
    void updateUnderWayFinishesFirst_data();
    void updateUnderWayFinishesFirst();
    void openDialogEndsWithTheLoop();

private:
    const ShutdownSignals& shutdown_;
};

void ShutdownSignalsTest::updateUnderWayFinishesFirst_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

// The signal arrives as Update is pressed; the write and its report complete, then the loop
// ends with code 0.
void ShutdownSignalsTest::updateUnderWayFinishesFirst() {
    QFETCH(int, signal);
    MainWindowFixture fixture;
    fixture.WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(fixture.Start());
    fixture.EditRate()->setText(QStringLiteral("21"));

    QTimer::singleShot(0, &fixture.Window(), [&fixture, signal] {
        std::raise(signal);
        fixture.ButtonUpdate()->click();
    });
    QCOMPARE(QCoreApplication::exec(), 0);

    QVERIFY(shutdown_.Received());
    QCOMPARE(fixture.ReadFile(QStringLiteral("veltrane.vlt")),
             QByteArrayLiteral("[Veltrane]\r\nVATRate=21\r\n"));
    QCOMPARE(fixture.LabelMessage()->text(), SucceededText());
    QCOMPARE(QDir(fixture.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("veltrane.vlt")});
}

// A signal while the file dialog is open ends the dialog as a cancel, and then the loop.
void ShutdownSignalsTest::openDialogEndsWithTheLoop() {
    MainWindowFixture fixture;
    fixture.WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(fixture.Start());
    const QString status = fixture.LabelMessage()->text();

    QTimer::singleShot(0, &fixture.Window(), [&fixture] {
        std::raise(SIGTERM);
        fixture.ButtonPickFile()->click();
    });
    QCOMPARE(QCoreApplication::exec(), 0);

    QCOMPARE(fixture.LabelMessage()->text(), status);
    QCOMPARE(fixture.OpenDialog()->FileName(), QStringLiteral("veltrane.vlt"));
    QCOMPARE(fixture.ReadFile(QStringLiteral("veltrane.vlt")), kRate20);
}

// As the program's entry routine: the signals are blocked before Qt starts any thread.
int main(int argc, char** argv) {
    ShutdownSignals shutdown;
    TApplication application(argc, argv);
    shutdown.Watch();
    ShutdownSignalsTest test(shutdown);
    return QTest::qExec(&test, argc, argv);
}

#include "shutdown_signals_test.moc"
