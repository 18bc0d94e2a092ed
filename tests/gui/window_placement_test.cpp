// Where the window opens: at 568,238 where it fits on the screen, otherwise moved so that
// the whole window lies on the screen's available area. Run once at 100 % and once at 200 %
// (VRU_EXPECT_MOVED set), where the stored position lies off a 1024 by 768 screen.
#include "gui_test_support.h"
#include "main_window_fixture.h"
#include "ui/qt/window_placement.h"

#include <QScreen>

// Qt Test calls placeWithin_data first to fill the table, then runs placeWithin once for each row.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placeWithin_data();
    void placeWithin();
    void windowOpensOnTheScreen();
};

void WindowPlacementTest::placeWithin_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("fits: stays") << QRect(568, 238, 434, 250) << screen << QPoint(568, 238);
    // 590 + 434 = 1024 and 518 + 250 = 768: a frame that ends exactly at the edges still fits.
    QTest::newRow("touches the corner: stays")
        << QRect(590, 518, 434, 250) << screen << QPoint(590, 518);
    QTest::newRow("past the right edge") << QRect(568, 238, 500, 100) << screen << QPoint(524, 238);
    QTest::newRow("past the bottom edge") << QRect(10, 700, 434, 250) << screen << QPoint(10, 518);
    // At 200 % a 1024 by 768 screen measures 512 by 384 in Qt's units, so x = 512 - 434 = 78 and y
    // = 384 - 250 = 134.
    QTest::newRow("wholly off, as at 200 %")
        << QRect(568, 238, 434, 250) << QRect(0, 0, 512, 384) << QPoint(78, 134);
    QTest::newRow("before the top-left corner")
        << QRect(-50, -20, 434, 250) << screen << QPoint(0, 0);
    QTest::newRow("below a task bar at the top")
        << QRect(568, 10, 434, 250) << QRect(0, 40, 1024, 728) << QPoint(568, 40);
    // Each axis is placed on its own: 900 is wider than 800, so x falls back to the left edge,
    // while 500 fits into 600 and y becomes 600 - 500 = 100.
    QTest::newRow("larger than the area: its corner")
        << QRect(300, 300, 900, 500) << QRect(0, 0, 800, 600) << QPoint(0, 100);
    // The area need not start at 0: its right edge is 1024 + 1280 = 2304, and 2304 - 434 = 1870.
    QTest::newRow("a second screen to the right")
        << QRect(1900, 238, 434, 250) << QRect(1024, 0, 1280, 1024) << QPoint(1870, 238);
}

void WindowPlacementTest::placeWithin() {
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(window_placement::PlaceWithin(frame, available), placed);
}

void WindowPlacementTest::windowOpensOnTheScreen() {
    MainWindowFixture fixture;
    QVERIFY(fixture.Start());
    const TFormVATRateChange& window = fixture.Window();
    const QRect available = window.screen()->availableGeometry();
    // Unlike size() below, this includes any title bar and borders the window system adds.
    const QRect frame = window.frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())));
    const bool storedFits = available.contains(QRect(QPoint(568, 238), frame.size()));
    // The environment must agree with the screen found; otherwise a run at the wrong scale would
    // just skip the position check below and pass.
    QCOMPARE(storedFits, qEnvironmentVariableIsEmpty("VRU_EXPECT_MOVED"));
    if (storedFits)
        QCOMPARE(window.pos(), QPoint(568, 238));
    QCOMPARE(window.size(), QSize(434, 250));
}

VRU_GUI_TEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
