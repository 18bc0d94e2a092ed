// The application shell: the error display's text and box, the common error handler that
// catches what escapes an event handler, and the application title.
#include "app/common/error_message.h"
#include "app/qt/application_title.h"
#include "gui_test_support.h"
#include "settings/exception.h"
#include "settings/ini_file.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// An object whose handling of a user event throws what it is given.
class Thrower : public QObject {
public:
    // The functor is kept and run again for every user event, so one Thrower can throw more than
    // once.
    explicit Thrower(std::function<void()> raise) : raise_(std::move(raise)) {}
    int handled = 0;

protected:
    // Other event types take the normal QObject path, so that timers and deferred deletion keep
    // working.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the throw, because control never reaches the return below when raise_
        // throws.
        ++handled;
        raise_();
        return true;
    }

private:
    std::function<void()> raise_;
};

using Raise = std::function<void()>;

// The cast is unchecked: it holds because VRU_GUI_TEST_MAIN makes a TApplication before the test
// object exists.
TApplication& App() {
    return *static_cast<TApplication*>(qApp);
}

} // namespace

// Lets a QVariant carry a Raise, which addColumn<Raise> and QFETCH need. The macro must stand
// outside any namespace, hence its place here rather than beside the alias.
Q_DECLARE_METATYPE(Raise)

class ApplicationShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void finalPeriod_data();
    void finalPeriod();
    void escapingErrorIsShownAndProgramGoesOn_data();
    void escapingErrorIsShownAndProgramGoesOn();
    void errorFromClickHandlerIsShown();
    void entryRoutineShowsAbortToo();
    void errorBox();
    void title_data();
    void title();
    void titleOfThisProgram();
};

void ApplicationShellTest::finalPeriod_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");

    // The typed parameters turn the literals into QByteArray. Streamed straight into a row, a
    // literal would become a QString and not match the column type.
    auto row = [](const char* name, const QByteArray& message, const QByteArray& shown) {
        QTest::newRow(name) << message << shown;
    };
    // Together the rows put the limit at '.' (0x2E): a message whose last byte is above it gets a
    // period, while one ending at or below it, such as ')' (0x29) or '-' (0x2D), stays as it is.
    row("ends in a letter", "Unable to write to /tmp/veltrane.vlt",
        "Unable to write to /tmp/veltrane.vlt.");
    row("ends in a digit", "Error 42", "Error 42.");
    row("ends in a question mark", "Why?", "Why?.");
    row("ends in a colon", "Reason:", "Reason:.");
    row("ends in a slash (0x2F)", "/tmp/", "/tmp/.");
    row("ends in a period", "Done.", "Done.");
    row("ends in an exclamation mark", "Stop!", "Stop!");
    row("ends in a parenthesis", "Failed (disk)", "Failed (disk)");
    row("ends in a hyphen (0x2D)", "a-", "a-");
    row("ends in a space", "Trailing ", "Trailing ");
    row("ends in a line feed", "Line\n", "Line\n");
    // The last byte is 0xA9, which is negative as a signed char. The expected period therefore
    // needs an unsigned comparison: 169 is above 0x2E, -87 is not.
    row("ends in a non-ASCII byte", "Caf\xC3\xA9", "Caf\xC3\xA9.");
    row("empty", "", "");
}

void ApplicationShellTest::finalPeriod() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(error_display::WithFinalPeriod(message.toStdString())),
             shown);
}

void ApplicationShellTest::escapingErrorIsShownAndProgramGoesOn_data() {
    QTest::addColumn<Raise>("raise");
    QTest::addColumn<QStringList>("shown");

    // The list holds one expected text per box for a single delivery, with the final period
    // already added.
    QTest::newRow("an Exception") << Raise([] { throw Exception("Disk is full"); })
                                  << QStringList{QStringLiteral("Disk is full.")};
    QTest::newRow("a failed INI write")
        << Raise([] { throw EIniFileException("Unable to write to /x/veltrane.vlt"); })
        << QStringList{QStringLiteral("Unable to write to /x/veltrane.vlt.")};
    // An empty list means that no box appears at all, whatever message the abort carries.
    QTest::newRow("a silent abort") << Raise([] { throw EAbort("never shown"); }) << QStringList{};
    QTest::newRow("another std::exception") << Raise([] { throw std::runtime_error("bad state"); })
                                            << QStringList{QStringLiteral("bad state.")};
    // This list has one entry, a null string: a box does appear, but with empty text, since an int
    // has no message to show. It differs from the empty list of the abort row.
    QTest::newRow("something that is no exception class")
        << Raise([] { throw 42; }) << QStringList{QString()};
}

void ApplicationShellTest::escapingErrorIsShownAndProgramGoesOn() {
    QFETCH(Raise, raise);
    QFETCH(QStringList, shown);
    // Must exist before the first throw, or a real modal box would open and wait for a click.
    ErrorBoxRecorder errors;
    Thrower thrower(raise);

    QEvent event(QEvent::User);
    // The event is sent directly first. The exception must not come out of sendEvent, and the
    // event must still count as handled although event() never returned true.
    QVERIFY(QCoreApplication::sendEvent(&thrower, &event));
    // The second delivery comes through the event queue, which takes ownership and deletes the
    // event, so it is allocated on the heap. The one sent above may live on the stack.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Runs the event loop until the posted event has arrived: one delivery sent plus one posted
    // makes 2.
    QTRY_COMPARE(thrower.handled, 2);

    QStringList texts;
    for (const ErrorBoxRecorder::Box& box : errors.boxes) {
        texts << box.text;
        QCOMPARE(box.caption, App().Title());
    }
    // Each delivery must give the same boxes, hence the doubling: two texts for "Disk is full",
    // none for the abort.
    QCOMPARE(texts, shown + shown);
}

// The error leaves a real button's click on its way to the application.
void ApplicationShellTest::errorFromClickHandlerIsShown() {
    ErrorBoxRecorder errors;
    QPushButton button(QStringLiteral("Fail"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&clicks] {
        ++clicks;
        throw Exception("Click failed");
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // The second click shows that the button still works after an exception has unwound through
    // its mouse handling.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(clicks, 2);
    QCOMPARE(errors.boxes.size(), 2);
    QCOMPARE(errors.boxes.at(1).text, QStringLiteral("Click failed."));
    // A button left pressed by the unwinding would still report itself as down here.
    QVERIFY(!button.isDown());
}

// ShowException called directly shows even an EAbort, whereas one that escapes an event handler
// stays silent, as the data rows above have it.
void ApplicationShellTest::entryRoutineShowsAbortToo() {
    ErrorBoxRecorder errors;
    App().ShowException(EAbort("Stopped"));
    QCOMPARE(errors.boxes.size(), 1);
    QCOMPARE(errors.boxes.at(0).text, QStringLiteral("Stopped."));
}

// The real box: error icon, one OK button, the title as caption, plain text, modal to the
// whole application.
void ApplicationShellTest::errorBox() {
    // What the box showed is only recorded while it is open, and compared once it has been
    // closed: a comparison failing inside the timer would return before OK is clicked and
    // leave the box waiting until ctest's timeout.
    struct Shown {
        QString text;
        QString caption;
        // This default and those of format, modality and buttons differ from the values expected
        // below, so a field that was never filled in cannot pass.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        Qt::WindowModality modality = Qt::NonModal;
        QMessageBox::StandardButtons standardButtons;
        int buttons = 0;
    };
    std::optional<Shown> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // On an early tick the box may not be up yet; the timer simply tries again 20 ms later.
        if (!box || !box->isVisible())
            return;
        poll.stop();
        shown = Shown{box->text(),
                      box->windowTitle(),
                      box->icon(),
                      box->textFormat(),
                      box->windowModality(),
                      box->standardButtons(),
                      static_cast<int>(box->buttons().size())};
        // Without an OK button the box is still closed, so the test ends in a failed comparison
        // rather than a hang.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    // Started before Show, which does not return until the box is closed; the timer fires inside
    // the box's own event loop.
    poll.start(20);

    // No recorder is alive here, so the real box opens. The tag and the entity must come through
    // untouched, and the period is added because ';' (0x3B) is above 0x2E.
    error_display::Show(QStringLiteral("Some-title"), "Unable to write to /x/<b>&amp;");

    QVERIFY(shown);
    QCOMPARE(shown->caption, QStringLiteral("Some-title"));
    QCOMPARE(shown->text, QStringLiteral("Unable to write to /x/<b>&amp;."));
    QCOMPARE(shown->icon, QMessageBox::Critical);
    QCOMPARE(shown->format, Qt::PlainText);
    QCOMPARE(shown->modality, Qt::ApplicationModal);
    QCOMPARE(shown->standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Counts custom buttons as well, which standardButtons() does not report.
    QCOMPARE(shown->buttons, 1);
}

void ApplicationShellTest::title_data() {
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QString>("title");

    QTest::newRow("the program's own name") << QByteArrayLiteral("/opt/veltrane/vat-rate-updater")
                                            << QStringLiteral("vat-rate-updater");
    // The folder goes first, leaving "Rate.Tool.exe", and the cut is at the first period, not the
    // last: "Rate", not "Rate.Tool".
    QTest::newRow("cut at the first period")
        << QByteArrayLiteral("/x/Rate.Tool.exe") << QStringLiteral("Rate");
    QTest::newRow("upper case after the first character is lowered")
        << QByteArrayLiteral("/x/RATEFIX.EXE") << QStringLiteral("Ratefix");
    QTest::newRow("the first character keeps its case")
        << QByteArrayLiteral("/x/updater") << QStringLiteral("updater");
    // The order matters: cutting at the first period before removing the folder would leave
    // "/opt/v1".
    QTest::newRow("a period in a folder name does not count")
        << QByteArrayLiteral("/opt/v1.2/Tool") << QStringLiteral("Tool");
    // The bytes C3 89 are one UTF-8 character, which keeps its upper case as the first character
    // while the rest is lowered.
    QTest::newRow("non-ASCII letters")
        << QByteArrayLiteral("/x/\xC3\x89TAT-TVA") << QStringLiteral("\u00C9tat-tva");
    // The cut falls at position 0 and leaves nothing. QCOMPARE treats a null and an empty QString
    // as equal.
    QTest::newRow("a name that starts with a period")
        << QByteArrayLiteral("/x/.hidden") << QString();
}

void ApplicationShellTest::title() {
    QFETCH(QByteArray, executable);
    QFETCH(QString, title);
    QCOMPARE(application_title::FromExecutablePath(executable.toStdString()), title);
}

void ApplicationShellTest::titleOfThisProgram() {
    // Tied to the name of the test's executable; renaming the target means changing this text.
    QCOMPARE(App().Title(), QStringLiteral("application_shell_test"));
}

VRU_GUI_TEST_MAIN(ApplicationShellTest)
#include "application_shell_test.moc"
