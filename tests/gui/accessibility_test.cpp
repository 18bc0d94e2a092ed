// The window as assistive technology sees it through Qt: the names, roles and states a
// screen reader reads. Qt raises accessibility events only where a platform bridge listens,
// which the offscreen platform has not: the end-to-end accessibility test reads the same
// over AT-SPI from the real program, together with the announcements of new status texts.
#include "gui_test_support.h"
#include "main_window_fixture.h"

#include <QAccessible>

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fixture_ = std::make_unique<MainWindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void namesRolesAndStates();
    void rateIsOneTextRun_data();
    void rateIsOneTextRun();
    void statusSaysWhetherUpdateIsAvailable();

private:
    MainWindowFixture& F() { return *fixture_; }

    std::unique_ptr<MainWindowFixture> fixture_;
};

void AccessibilityTest::namesRolesAndStates() {
    F().WriteFile(QStringLiteral("veltrane.vlt"),
                  QByteArrayLiteral("[Veltrane]\r\nVATRate=20\r\n"));
    QVERIFY(F().Start());

    QAccessibleInterface* rate = Accessible(F().EditRate());
    QCOMPARE(rate->role(), QAccessible::EditableText);
    // Its label's text, not the title of the group around it, and the unit after it.
    QCOMPARE(rate->text(QAccessible::Name), QStringLiteral("New Rate"));
    QCOMPARE(rate->text(QAccessible::Description), QStringLiteral("%"));
    QCOMPARE(rate->text(QAccessible::Value), QStringLiteral("20"));
    const auto labels = rate->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object(), F().Find<QLabel>("Label3"));

    QAccessibleInterface* status = Accessible(F().LabelMessage());
    QCOMPARE(status->role(), QAccessible::Notification);
    QCOMPARE(status->text(QAccessible::Name),
             FoundText(F().PathOf(QStringLiteral("veltrane.vlt"))));
    F().ButtonUpdate()->click();
    QCOMPARE(status->text(QAccessible::Name), SucceededText());

    QVERIFY(Accessible(F().ButtonUpdate())->state().defaultButton);
    QVERIFY(!Accessible(F().ButtonPickFile())->state().defaultButton);
}

// Orca speaks a line run by run: a run that ends before the last character loses it.
void AccessibilityTest::rateIsOneTextRun_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::newRow("decimal") << QByteArrayLiteral("17.5");
    QTest::newRow("one digit") << QByteArrayLiteral("7");
    QTest::newRow("long") << QByteArrayLiteral("12345678901234567890.125");
}

void AccessibilityTest::rateIsOneTextRun() {
    QFETCH(QByteArray, rate);
    F().WriteFile(QStringLiteral("veltrane.vlt"), "[Veltrane]\r\nVATRate=" + rate + "\r\n");
    QVERIFY(F().Start());

    QAccessibleTextInterface* text = Accessible(F().EditRate())->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->characterCount(), rate.size());
    QCOMPARE(text->text(0, text->characterCount()), QString::fromLatin1(rate));
    for (int offset = 0; offset < rate.size(); ++offset) {
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, rate.size());
    }
    // Selected whole, as the box selects it on receiving the focus.
    int start = -1;
    int end = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(end - start, rate.size());
}

// Tab passes over a disabled Update, so the status line says it with its text.
void AccessibilityTest::statusSaysWhetherUpdateIsAvailable() {
    QVERIFY(F().Start());
    QAccessibleInterface* status = Accessible(F().LabelMessage());
    QCOMPARE(status->text(QAccessible::Name), NotFoundText(F().Folder()));
    QCOMPARE(status->text(QAccessible::Description), QStringLiteral("Update unavailable"));

    fixture_ = std::make_unique<MainWindowFixture>();
    F().WriteFile(QStringLiteral("veltrane.vlt"),
                  QByteArrayLiteral("[Veltrane]\r\nVATRate=20\r\n"));
    QVERIFY(F().Start());
    QCOMPARE(Accessible(F().LabelMessage())->text(QAccessible::Description), QString());
}

VRU_GUI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
