// The window driven as a user drives it: what it shows at start, the update and its
// outcomes, the keyboard, and Pick File (with the dialog's answer scripted).
#include "gui_test_support.h"
#include "main_window_fixture.h"
#include "ui/qt/settings_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

// The same bytes as FileWithRate("20"). Tests compare against it to show that a file was left
// alone.
const QByteArray kRate20 = QByteArrayLiteral("[Veltrane]\r\nVATRate=20\r\n");

// Serves both as input and as expected result. The comparison is byte for byte, so an update may
// change nothing but the value, CRLF line ends included.
QByteArray FileWithRate(const QByteArray& rate) {
    return QByteArrayLiteral("[Veltrane]\r\nVATRate=") + rate + QByteArrayLiteral("\r\n");
}

// The outer edge of a button's picture, where the style draws the default button's frame.
QImage Edge(QWidget& button) {
    // One common format without transparency, so that comparing two pictures compares their
    // colours alone.
    QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Paints over everything but a border three pixels wide, so the caption plays no part: of a 75
    // by 25 button, the inner 69 by 19 are covered. The temporary painter ends with the statement,
    // before the image is returned.
    QPainter(&image).fillRect(image.rect().adjusted(3, 3, -3, -3), Qt::magenta);
    return image;
}

// Whether `button` has the edge that the style draws on a button of its size that is, or
// is not, the default button.
bool LooksLike(QPushButton& button, bool asDefault) {
    // Text, size and enabled state are copied from the real button, since a difference in any of
    // them could change the picture for reasons other than the default frame.
    QPushButton reference(button.text());
    reference.resize(button.size());
    reference.setEnabled(button.isEnabled());
    // A style may draw an auto-default button differently, so this is set for both values of
    // asDefault and the default flag is all that varies.
    reference.setAutoDefault(true);
    reference.setDefault(asDefault);
    return Edge(button) == Edge(reference);
}

} // namespace

// Qt Test calls init and cleanup around each data row, not just each function, so every row gets a
// new folder and window, and files from one row cannot reach the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fixture_ = std::make_unique<MainWindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void startState_data();
    void startState();
    void update_data();
    void update();
    void writeFailureShowsErrorAndKeepsState();
    void unchangedUpdateRemovesWhatAKilledWriterLeft();
    void enterInRateBox_data();
    void enterInRateBox();
    void keysOnButtons();
    void tabOrder_data();
    void tabOrder();
    void updateLooksLikeTheDefaultButton();
    void pickFileConfirmed();
    void pickFileCancelled();
    void pickFileThatVanished();

private:
    MainWindowFixture& F() { return *fixture_; }
    // Sends real key presses after selecting the old text, so the typed rate replaces it instead
    // of being added to it.
    void TypeRate(const QString& rate) {
        F().EditRate()->selectAll();
        QTest::keyClicks(F().EditRate(), rate);
    }

    std::unique_ptr<MainWindowFixture> fixture_;
};

void MainWindowTest::startState_data() {
    QTest::addColumn<QByteArray>("vlt");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("adopted");
    QTest::addColumn<QString>("rate");

    // In these rows a null QByteArray means that the file is not created, and an empty adopted
    // name means that no settings file is expected to be found.
    QTest::newRow("vlt and ini beside the program: the vlt wins")
        << kRate20 << FileWithRate("15") << QStringLiteral("veltrane.vlt") << QStringLiteral("20");
    // Section and key are in lower case, with blanks around '=' and bare line feeds, and the rate
    // is still read as 15.
    QTest::newRow("only the ini beside the program")
        << QByteArray() << QByteArrayLiteral("[veltrane]\nvatrate = 15\n")
        << QStringLiteral("veltrane.ini") << QStringLiteral("15");
    // The VATRate=3 stands in another section and must not be picked up; the window shows 17.5
    // instead.
    QTest::newRow("vlt without a rate shows the default")
        << QByteArrayLiteral("[Other]\r\nVATRate=3\r\n") << QByteArray()
        << QStringLiteral("veltrane.vlt") << QStringLiteral("17.5");
    QTest::newRow("nothing beside the program")
        << QByteArray() << QByteArray() << QString() << QString();
}

void MainWindowTest::startState() {
    QFETCH(QByteArray, vlt);
    QFETCH(QByteArray, ini);
    QFETCH(QString, adopted);
    QFETCH(QString, rate);
    // Tests for null rather than empty, so that a row could also ask for a file of zero bytes.
    if (!vlt.isNull())
        F().WriteFile(QStringLiteral("veltrane.vlt"), vlt);
    if (!ini.isNull())
        F().WriteFile(QStringLiteral("veltrane.ini"), ini);

    QVERIFY(F().Start());

    const bool found = !adopted.isEmpty();
    // The found text names the whole path, the other one the folder with its final '/'.
    QCOMPARE(F().LabelMessage()->text(),
             found ? FoundText(F().PathOf(adopted)) : NotFoundText(F().Folder()));
    QCOMPARE(F().ButtonUpdate()->isEnabled(), found);
    QCOMPARE(F().EditRate()->text(), rate);
    // Retried, because the focus may settle only after further events have been processed.
    QTRY_COMPARE(QApplication::focusWidget(), F().EditRate());
    // The whole rate starts out selected, so the first key typed replaces it. With nothing found,
    // both sides are empty.
    QCOMPARE(F().EditRate()->selectedText(), rate);
    // Loading never writes.
    if (!vlt.isNull())
        QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), vlt);
    if (!ini.isNull())
        QCOMPARE(F().ReadFile(QStringLiteral("veltrane.ini")), ini);
}

void MainWindowTest::update_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("succeeds");

    // The two lengths lie on either side of the reading limit: 2047 characters come back whole,
    // while 2048 come back one short and no longer equal what was written.
    const QString longest(2047, QLatin1Char('7'));
    const QString tooLong(2048, QLatin1Char('7'));
    QTest::newRow("a number") << QStringLiteral("21") << QByteArrayLiteral("21") << true;
    // The line "VATRate=" must remain with nothing after it; the key is not removed.
    QTest::newRow("empty keeps the key") << QString() << QByteArray("") << true;
    QTest::newRow("text that is no number is stored as typed")
        << QStringLiteral("-3,5 %") << QByteArrayLiteral("-3,5 %") << true;
    // U+00A0 becomes the byte A0 and the euro sign the byte 80. No locale is set here, so this row
    // needs an environment whose code page is Windows-1252.
    QTest::newRow("non-ASCII is stored in Windows-1252")
        << QStringLiteral("20\u00A0\u20AC") << QByteArrayLiteral("20\xA0\x80") << true;
    QTest::newRow("2047 characters read back whole") << longest << longest.toUtf8() << true;
    // In the mismatch rows the write itself succeeds, so the typed bytes are expected in the file.
    // The value read back differs, here "21" against " 21 ", and that is what makes the status a
    // failure.
    QTest::newRow("blanks around the rate read back trimmed: mismatch")
        << QStringLiteral(" 21 ") << QByteArrayLiteral(" 21 ") << false;
    QTest::newRow("quotes are stripped on reading: mismatch")
        << QStringLiteral("\"21\"") << QByteArrayLiteral("\"21\"") << false;
    QTest::newRow("2048 characters read back cut: mismatch")
        << tooLong << tooLong.toUtf8() << false;
}

void MainWindowTest::update() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(bool, succeeds);
    F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(F().Start());
    ErrorBoxRecorder errors;

    // Set directly rather than typed, so that quotes, blanks and 2048 characters reach the box in
    // one step.
    F().EditRate()->setText(typed);
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);

    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), FileWithRate(stored));
    QCOMPARE(F().LabelMessage()->text(), succeeds ? SucceededText() : FailedText());
    QCOMPARE(F().EditRate()->text(), typed);
    QVERIFY(F().ButtonUpdate()->isEnabled());
    // A mismatch is reported in the label alone; the error box is for writes that fail, as in
    // writeFailureShowsErrorAndKeepsState.
    QCOMPARE(errors.boxes.size(), 0);
}

// The file was found, but by the time of the update its folder is gone: the write fails.
// A writer killed midway leaves its temporary file; the next Update takes it away, even
// one that changes no byte.
void MainWindowTest::unchangedUpdateRemovesWhatAKilledWriterLeft() {
    F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    F().WriteFile(QStringLiteral(".veltrane.vlt.k1ll3dab.vrutmp"), QByteArrayLiteral("[Velt"));
    QVERIFY(F().Start());

    // The rate is still the 20 that was loaded, so the new contents equal the old ones. The
    // leftover must go even so.
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);

    QCOMPARE(F().LabelMessage()->text(), SucceededText());
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), kRate20);
    // The leftover's name starts with a period, so without QDir::Hidden the listing would omit it
    // and the test would pass even if it were still there.
    QCOMPARE(QDir(F().Folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("veltrane.vlt")});
}

// Picks a file in a subfolder, removes that subfolder and then updates, so that the write has
// nowhere to go. Each attempt must show one box and leave the window ready for another.
void MainWindowTest::writeFailureShowsErrorAndKeepsState() {
    QDir folder(F().Folder());
    QVERIFY(folder.mkdir(QStringLiteral("gone")));
    const QString path = F().PathOf(QStringLiteral("gone/veltrane.vlt"));
    F().WriteFile(QStringLiteral("gone/veltrane.vlt"), kRate20);
    QVERIFY(F().Start());
    // The answer must be set before the click, since the click is what asks the dialog.
    F().OpenDialog()->SetNextAnswer(path);
    QTest::mouseClick(F().ButtonPickFile(), Qt::LeftButton);
    QCOMPARE(F().LabelMessage()->text(), FoundText(path));
    QVERIFY(QDir(F().PathOf(QStringLiteral("gone"))).removeRecursively());
    // Created after the pick, so the count below covers just the two updates.
    ErrorBoxRecorder errors;

    TypeRate(QStringLiteral("22"));
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);

    QCOMPARE(errors.boxes.size(), 2);
    for (const ErrorBoxRecorder::Box& box : errors.boxes) {
        QCOMPARE(box.caption, static_cast<TApplication*>(qApp)->Title());
        QCOMPARE(box.text, QStringLiteral("Unable to write to ") + path + QLatin1Char('.'));
    }
    // The status still reads as found, not as failed: a write that throws leaves the label, the
    // typed rate and the Update button as they were, so the user can try again.
    QCOMPARE(F().LabelMessage()->text(), FoundText(path));
    QCOMPARE(F().EditRate()->text(), QStringLiteral("22"));
    QVERIFY(F().ButtonUpdate()->isEnabled());
    QVERIFY(F().Window().isVisible());
}

void MainWindowTest::enterInRateBox_data() {
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("updates");

    // Keys and modifiers travel as int, which needs no metatype of its own, and are cast back
    // where the key is sent.
    QTest::newRow("Update enabled: Enter updates")
        << true << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("Update enabled: keypad Enter updates")
        << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Update enabled: Ctrl+Enter does nothing")
        << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("Update disabled: Enter does nothing")
        << false << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
}

void MainWindowTest::enterInRateBox() {
    QFETCH(bool, fileBeside);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, updates);
    if (fileBeside)
        F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(F().Start());
    // Taken after Start, so the rows that do not update can demand an unchanged label whether or
    // not a file was found.
    const QString statusBefore = F().LabelMessage()->text();

    // The rate is selected, so typing replaces it.
    QTest::keyClicks(F().EditRate(), QStringLiteral("23"));
    QCOMPARE(F().EditRate()->text(), QStringLiteral("23"));
    QTest::keyClick(F().EditRate(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(F().LabelMessage()->text(), updates ? SucceededText() : statusBefore);
    // Without a settings file the folder must stay empty: Enter must not create one. With a file,
    // a key that does not update must leave its bytes alone.
    if (fileBeside)
        QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")),
                 updates ? FileWithRate("23") : kRate20);
    else
        QCOMPARE(QDir(F().Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
}

void MainWindowTest::keysOnButtons() {
    F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    F().WriteFile(QStringLiteral("other.cfg"), FileWithRate("9"));
    QVERIFY(F().Start());

    TypeRate(QStringLiteral("24"));
    // The focus is moved explicitly because keyClick sends the key to the given widget without
    // giving it the focus.
    F().ButtonUpdate()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(F().ButtonUpdate(), Qt::Key_Space);
    QCOMPARE(F().LabelMessage()->text(), SucceededText());
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), FileWithRate("24"));

    // Enter on Pick File picks, and does not update.
    F().OpenDialog()->SetNextAnswer(F().PathOf(QStringLiteral("other.cfg")));
    F().ButtonPickFile()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(F().ButtonPickFile(), Qt::Key_Return);
    QCOMPARE(F().LabelMessage()->text(), FoundText(F().PathOf(QStringLiteral("other.cfg"))));
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), FileWithRate("24"));

    // Escape has no meaning in this window.
    for (QWidget* widget :
         {static_cast<QWidget*>(F().EditRate()), static_cast<QWidget*>(F().ButtonUpdate()),
          static_cast<QWidget*>(F().ButtonPickFile())})
        QTest::keyClick(widget, Qt::Key_Escape);
    // Escape would close a dialog; here the window must stay open with its status unchanged,
    // whichever of the three widgets receives the key.
    QVERIFY(F().Window().isVisible());
    QCOMPARE(F().LabelMessage()->text(), FoundText(F().PathOf(QStringLiteral("other.cfg"))));
}

// Every cycle starts from the rate box and ends on it, which the selection check in tabOrder
// relies on.
void MainWindowTest::tabOrder_data() {
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("cycle");

    const QString edit = QStringLiteral("EditRate");
    const QString update = QStringLiteral("ButtonUpdate");
    const QString pick = QStringLiteral("ButtonPickFile");
    QTest::newRow("Tab") << true << int(Qt::Key_Tab) << QStringList{update, pick, edit};
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so no modifier is sent with it.
    QTest::newRow("Shift+Tab") << true << int(Qt::Key_Backtab) << QStringList{pick, update, edit};
    // With Update disabled two stops remain, so both directions visit the same names in the same
    // order.
    QTest::newRow("Tab skips a disabled Update")
        << false << int(Qt::Key_Tab) << QStringList{pick, edit};
    QTest::newRow("Shift+Tab skips a disabled Update")
        << false << int(Qt::Key_Backtab) << QStringList{pick, edit};
}

void MainWindowTest::tabOrder() {
    QFETCH(bool, fileBeside);
    QFETCH(int, key);
    QFETCH(QStringList, cycle);
    if (fileBeside)
        F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(F().Start());
    // The cycles count from the rate box; if the focus had not arrived yet, every expected stop
    // would be off.
    QTRY_COMPARE(QApplication::focusWidget(), F().EditRate());

    for (const QString& next : cycle) {
        // Clears the selection made at start, so that the final check can pass only if returning
        // to the box selects the rate afresh. In the rows without a file the rate is empty and
        // that check holds trivially.
        F().EditRate()->deselect();
        // Sent to whatever has the focus now, so each step continues from the stop before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // Coming back by keyboard selects the whole rate.
    QCOMPARE(F().EditRate()->selectedText(), F().EditRate()->text());
}

// As in a dialog: Update has the default button's look while the focus is on the rate box,
// and gives it to Pick File while that has the focus.
void MainWindowTest::updateLooksLikeTheDefaultButton() {
    F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(F().Start());
    QPushButton& update = *F().ButtonUpdate();
    QTRY_COMPARE(QApplication::focusWidget(), F().EditRate());
    QVERIFY(LooksLike(update, true));
    // Rules out a style that draws both kinds of button alike, in which case the line above would
    // prove nothing.
    QVERIFY(!LooksLike(update, false));

    F().ButtonPickFile()->setFocus(Qt::TabFocusReason);
    QVERIFY(LooksLike(update, false));
    // Pick File is asked for its default flag, while Update is judged by its picture alone.
    QVERIFY(F().ButtonPickFile()->isDefault());

    F().EditRate()->setFocus(Qt::TabFocusReason);
    QVERIFY(LooksLike(update, true));
    QVERIFY(!F().ButtonPickFile()->isDefault());

    // Update keeps the look after it has had the focus itself.
    update.setFocus(Qt::TabFocusReason);
    // The backtab reason matches the real route: Shift+Tab leads from Update to the rate box.
    F().EditRate()->setFocus(Qt::BacktabFocusReason);
    QVERIFY(LooksLike(update, true));
}

// Follows a pick through to the update. The chosen file has another folder, name and extension
// than the one found at start, so a write to the wrong place would show.
void MainWindowTest::pickFileConfirmed() {
    F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QDir(F().Folder()).mkdir(QStringLiteral("elsewhere"));
    const QString chosen = F().PathOf(QStringLiteral("elsewhere/Settings.CFG"));
    F().WriteFile(QStringLiteral("elsewhere/Settings.CFG"), FileWithRate("19"));
    QVERIFY(F().Start());
    // Before any pick the dialog offers the bare file name; after a confirmed one it holds the
    // full path chosen.
    QCOMPARE(F().OpenDialog()->FileName(), QStringLiteral("veltrane.vlt"));

    F().OpenDialog()->SetNextAnswer(chosen);
    QTest::mouseClick(F().ButtonPickFile(), Qt::LeftButton);

    QCOMPARE(F().LabelMessage()->text(), FoundText(chosen));
    QVERIFY(F().ButtonUpdate()->isEnabled());
    QCOMPARE(F().EditRate()->text(), QStringLiteral("19"));
    QCOMPARE(F().OpenDialog()->FileName(), chosen);

    // The update now goes to the chosen file.
    TypeRate(QStringLiteral("25"));
    QTest::mouseClick(F().ButtonUpdate(), Qt::LeftButton);
    QCOMPARE(F().ReadFile(QStringLiteral("elsewhere/Settings.CFG")), FileWithRate("25"));
    // The file adopted at start must keep its old rate once another has been picked.
    QCOMPARE(F().ReadFile(QStringLiteral("veltrane.vlt")), kRate20);
}

// Nothing lies beside the program, so Update starts disabled. Cancelling must change neither that
// nor the status, the typed text or the name the dialog offers.
void MainWindowTest::pickFileCancelled() {
    QVERIFY(F().Start());
    TypeRate(QStringLiteral("typed, not written"));
    const QString statusBefore = F().LabelMessage()->text();

    // std::nullopt stands for a cancelled dialog, as opposed to a path.
    F().OpenDialog()->SetNextAnswer(std::nullopt);
    QTest::mouseClick(F().ButtonPickFile(), Qt::LeftButton);

    QCOMPARE(F().LabelMessage()->text(), statusBefore);
    QCOMPARE(F().EditRate()->text(), QStringLiteral("typed, not written"));
    QVERIFY(!F().ButtonUpdate()->isEnabled());
    QCOMPARE(F().OpenDialog()->FileName(), QStringLiteral("veltrane.vlt"));
}

void MainWindowTest::pickFileThatVanished() {
    F().WriteFile(QStringLiteral("veltrane.vlt"), kRate20);
    QVERIFY(F().Start());

    // The folder "gone" was never created, so the dialog hands back a path with nothing behind it.
    F().OpenDialog()->SetNextAnswer(F().PathOf(QStringLiteral("gone/veltrane.vlt")));
    QTest::mouseClick(F().ButtonPickFile(), Qt::LeftButton);

    // The status names the folder of the picked path, not the program's. Update is switched off
    // although a valid file had been adopted before.
    QCOMPARE(F().LabelMessage()->text(), NotFoundText(F().PathOf(QStringLiteral("gone/"))));
    QVERIFY(!F().ButtonUpdate()->isEnabled());
    // The rate loaded from the first file stays in the box; a failed pick does not clear it.
    QCOMPARE(F().EditRate()->text(), QStringLiteral("20"));
}

// Supplies a main that builds a TApplication first; writeFailureShowsErrorAndKeepsState casts qApp
// to that type and depends on it.
VRU_GUI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
