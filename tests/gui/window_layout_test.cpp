// The window as it looks: its components with their places and texts, the font, texts
// that fit their boxes, and labels that show every character as it is.
#include "gui_test_support.h"
#include "main_window_fixture.h"
#include "ui/qt/text_bytes.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <climits>

namespace {

// Is `label`'s text drawn wholly inside the label, as the label wraps it?
bool TextFits(const QLabel& label, const QString& text) {
    // A wrapped label is measured at its own width with unlimited height, so text that is too long
    // shows up as extra height. An unwrapped one stays on its line and shows up as extra width.
    // That is why both sides are checked below.
    const int flags = label.wordWrap() ? Qt::TextWordWrap : 0;
    const QRect needed =
        QFontMetrics(label.font()).boundingRect(QRect(0, 0, label.width(), INT_MAX), flags, text);
    return needed.width() <= label.width() && needed.height() <= label.height();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so the
// eleven rows of components() get eleven separate windows and no test sees what another did to its
// window.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fixture_.reset(); }

    void window();
    void components_data();
    void components();
    void fontAndTextsFit();
    void applicationKeepsItsFont();
    void noComponentOverlapsAnother();
    void labelsShowTextLiterally();
    void rateBoxHasNoLengthLimit();

private:
    std::unique_ptr<MainWindowFixture> fixture_;
};

void WindowLayoutTest::init() {
    fixture_ = std::make_unique<MainWindowFixture>();
    // No settings file is written before the start, so the status label reports that none was
    // found; components() relies on this. If this check fails, Qt Test skips the test function,
    // which would otherwise use a window that did not start.
    QVERIFY(fixture_->Start());
}

void WindowLayoutTest::window() {
    const TFormVATRateChange& window = fixture_->Window();
    QCOMPARE(window.objectName(), QStringLiteral("TFormVATRateChange"));
    QCOMPARE(window.windowTitle(), QStringLiteral("VAT Rate Updater"));
    QCOMPARE(window.size(), QSize(434, 250));
    // Minimum and maximum equal to the size itself keep the user from resizing the window, which
    // the fixed places in components_data() depend on.
    QCOMPARE(window.minimumSize(), QSize(434, 250));
    QCOMPARE(window.maximumSize(), QSize(434, 250));
    QCOMPARE(window.pos(), QPoint(568, 238));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Every size the program ships, pixel for pixel as its PNG files draw it.
    const QIcon icon = window.windowIcon();
    // The list is compared whole and in order, so a size added to the icon must be added here too.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    for (const QSize& size : icon.availableSizes()) {
        // The width picks the file: 48 by 48 is compared with icon-48.png. The folder is a string
        // literal from the build, joined to the name at compile time.
        const QString png = QStringLiteral(VRU_ICON_DIR "/icon-%1.png").arg(size.width());
        // Images in different pixel formats compare as unequal, so both sides are brought to one
        // format first.
        const QImage drawn = QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A missing or unreadable PNG gives a null image; stopping here names the file instead of
        // reporting a puzzling difference.
        QVERIFY2(!drawn.isNull(), qPrintable(png));
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawn);
    }
}

// The window's font is the application's only while the window's widgets are made: the
// file dialog and the error box keep the application's own.
void WindowLayoutTest::applicationKeepsItsFont() {
    const QFont before = QApplication::font();
    // Were the two fonts equal, a window font left behind on the application would go unnoticed,
    // and the comparison after the second window would prove nothing.
    QVERIFY(before != fixture_->Window().font());
    const TFormVATRateChange another(
        fixture_->PathOf(QStringLiteral("vat-rate-updater")).toStdString());
    QCOMPARE(QApplication::font(), before);
    QCOMPARE(another.font(), fixture_->Window().font());
}

void WindowLayoutTest::components_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    // Places are relative to the parent: Label1 at 16, 18 inside GroupBox1 at 8, 8 lies at 24, 26
    // in the window.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // True for labels whose size follows their text and so varies with the installed font;
    // components() then compares the top left corner and leaves width and height alone.
    QTest::addColumn<bool>("sizedToText");

    const QString window = QStringLiteral("TFormVATRateChange");
    const QString info = QStringLiteral("GroupBox1");
    const QString rate = QStringLiteral("GroupBox2");
    const QString status = QStringLiteral("GroupBox3");
    auto row = [](const char* name, const char* className, const QString& parent, QRect geometry,
                  const QString& text, bool sizedToText = false) {
        // The object name also serves as the row's name, so a failure report tells which component
        // it concerns.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << parent
                            << geometry << text << sizedToText;
    };
    row("GroupBox1", "QGroupBox", window, {8, 8, 417, 89}, QStringLiteral("Information"));
    row("Label1", "QLabel", info, {16, 18, 372, 13},
        QStringLiteral("This program is used to update the VAT rate for your Veltrane Software "
                       "System."),
        true);
    row("Label2", "QLabel", info, {16, 46, 396, 27},
        QStringLiteral("NOTE: This program must be run on each machine that uses Veltrane. "
                       "Please ensure that Veltrane is not running before pressing the Update "
                       "button."));
    row("GroupBox2", "QGroupBox", window, {8, 102, 417, 65}, QStringLiteral("Change VAT Rate"));
    row("Label3", "QLabel", rate, {86, 31, 48, 13}, QStringLiteral("New Rate"), true);
    row("Label4", "QLabel", rate, {190, 31, 8, 13}, QStringLiteral("%"), true);
    row("EditRate", "QLineEdit", rate, {138, 27, 49, 21}, QString());
    row("ButtonUpdate", "QPushButton", rate, {220, 24, 75, 25}, QStringLiteral("Update"));
    row("ButtonPickFile", "QPushButton", rate, {328, 24, 75, 25}, QStringLiteral("Pick File"));
    row("GroupBox3", "QGroupBox", window, {8, 173, 417, 68}, QStringLiteral("Status"));
    // A label that a screen reader hears change (ui/qt/status_label.h).
    row("LabelMessage", "StatusLabel", status, {8, 16, 401, 41}, QString());
}

void WindowLayoutTest::components() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, sizedToText);

    auto* widget = fixture_->Window().findChild<QWidget*>(name);
    // findChild searches all levels below the window, so finding the widget says nothing about its
    // parent, which is checked separately below.
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    // The Update button may be in either state here; the other components must be enabled.
    QVERIFY(widget->isEnabled() || name == QStringLiteral("ButtonUpdate"));
    if (sizedToText)
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The status row leaves its text empty in the table because the real text names the
        // fixture's folder, known only at run time.
        QCOMPARE(label->text(),
                 name == QStringLiteral("LabelMessage") ? NotFoundText(fixture_->Folder()) : text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // "New Rate" names the rate box for assistive technology; no label takes the focus.
        QCOMPARE(label->buddy(), name == QStringLiteral("Label3") ? fixture_->EditRate() : nullptr);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QCOMPARE(box->title(), text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
    }
}

void WindowLayoutTest::fontAndTextsFit() {
    // QFontInfo describes the font actually used, which may differ from the one the window asked
    // for.
    const QFontInfo font(fixture_->Window().font());
    // Set where the test runs with one sans-serif font installed alone.
    const QString expected = qEnvironmentVariable("VRU_EXPECTED_FONT");
    if (expected.isEmpty())
        QVERIFY2(font.family() == QStringLiteral("MS Sans Serif") ||
                     font.family() == QStringLiteral("Liberation Sans"),
                 qPrintable(font.family()));
    else
        QCOMPARE(font.family(), expected);
    // A font with lines taller than the layout's 13 pixels is made smaller to fit them.
    const QFontMetrics metrics(fixture_->Window().font());
    qInfo("%s, %d pixels, stretch %d, lines %d pixels", qPrintable(font.family()), font.pixelSize(),
          fixture_->Window().font().stretch(), metrics.height());
    // The exact size is required for the fonts the layout expects; any other font may be smaller,
    // down to 9 pixels, as long as its lines fit in 13.
    if (expected.isEmpty() || expected == QStringLiteral("Liberation Sans"))
        QCOMPARE(font.pixelSize(), 11);
    QVERIFY(font.pixelSize() >= 9);
    QVERIFY(metrics.height() <= 13);
    QVERIFY(!font.bold());
    QVERIFY(QFontInfo(fixture_->LabelMessage()->font()).bold());
    QCOMPARE(fixture_->LabelMessage()->minimumSize(), QSize(401, 41));
    QCOMPARE(fixture_->LabelMessage()->maximumSize(), QSize(401, 41));
    QVERIFY(fixture_->LabelMessage()->wordWrap());

    for (const QLabel* label : fixture_->Window().findChildren<QLabel*>()) {
        // The status label is left out because its present text holds the fixture's folder, whose
        // length depends on the machine; fixed sample paths stand in for it below.
        if (label != fixture_->LabelMessage())
            QVERIFY2(TextFits(*label, label->text()), qPrintable(label->objectName()));
    }
    // The status texts fit the status box (a path long enough is cut at its edges).
    const QLabel& status = *fixture_->LabelMessage();
    QVERIFY(TextFits(status, FoundText(QStringLiteral("/home/user/veltrane/veltrane.vlt"))));
    QVERIFY(TextFits(status, NotFoundText(QStringLiteral("/opt/veltrane/"))));
    QVERIFY(TextFits(status, SucceededText()));
    QVERIFY(TextFits(status, FailedText()));
    // The 8 pixels leave room for the button's edges: on a button 75 wide the text must be
    // narrower than 67.
    for (const QPushButton* button : fixture_->Window().findChildren<QPushButton*>())
        QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) <
                button->width() - 8);
    for (const QGroupBox* box : fixture_->Window().findChildren<QGroupBox*>())
        QVERIFY(QFontMetrics(box->font()).horizontalAdvance(box->title()) < box->width() - 16);
}

void WindowLayoutTest::noComponentOverlapsAnother() {
    for (const QWidget* parent : fixture_->Window().findChildren<QWidget*>()) {
        // Geometry is given in the parent's coordinates, so rectangles can be compared directly
        // only between children of one parent.
        QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A hidden child keeps a geometry though it is not drawn, and would count as a false
        // overlap.
        siblings.removeIf([](const QWidget* child) { return child->isHidden(); });
        for (qsizetype i = 0; i < siblings.size(); ++i) {
            // Starting after i compares each pair once and no widget with itself. Rectangles that
            // merely touch do not intersect.
            for (qsizetype j = i + 1; j < siblings.size(); ++j) {
                QVERIFY2(!siblings[i]->geometry().intersects(siblings[j]->geometry()),
                         qPrintable(siblings[i]->objectName() + QStringLiteral(" and ") +
                                    siblings[j]->objectName()));
            }
        }
    }
    // Label1 takes its width from its text, and components() does not check that width, so a wide
    // font could push it past the box. Both rectangles are in the box's coordinates.
    const QRect box = fixture_->Find<QGroupBox>("GroupBox1")->contentsRect();
    QVERIFY(box.contains(fixture_->Find<QLabel>("Label1")->geometry()));
}

// A folder whose name looks like markup or holds an accelerator sign is shown as it is.
void WindowLayoutTest::labelsShowTextLiterally() {
    const QString odd = QStringLiteral("R&D <b>bold<b> &amp;");
    QVERIFY(QDir(fixture_->Folder()).mkdir(odd));
    // The message shows the folder with its closing slash, so the expected text needs it too.
    const QString folder = fixture_->PathOf(odd) + QLatin1Char('/');
    TFormVATRateChange window(text_bytes::PathToBytes(folder + QStringLiteral("vat-rate-updater")));

    auto* status = window.findChild<QLabel*>(QStringLiteral("LabelMessage"));
    QCOMPARE(status->text(), NotFoundText(folder));
    // text() returns the string as it was set even when the label draws it as markup, so the
    // comparison above is not enough: the plain format is what makes the tags appear as typed.
    QCOMPARE(status->textFormat(), Qt::PlainText);
}

void WindowLayoutTest::rateBoxHasNoLengthLimit() {
    QLineEdit& edit = *fixture_->EditRate();
    QCOMPARE(edit.maxLength(), INT_MAX);
    // A line edit's default limit is 32767 characters and setText() cuts longer text to the limit,
    // so 40000 digits would come back short if the default were still in force.
    edit.setText(QString(40000, QLatin1Char('9')));
    QCOMPARE(edit.text().size(), 40000);
}

VRU_GUI_TEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
