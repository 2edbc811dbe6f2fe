// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a small screen: a 1366 x 768 laptop, and 1920 x 1080 at a scale factor of 2
// (960 x 540 in the window's own pixels). The launcher picks the screen; the window fits it, and
// every button of the table and the plot stay within the operator's reach.
#include "tests/app/window_driver.h"
#include "tests/support/event_waits.h"

#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <qcustomplot.h>

using namespace window_driver;

namespace {
// Room a window manager's frame and a panel take from the screen.
const QSize frame(16, 48);
} // namespace

class Test_small_screen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { forget_remembered_rows(); }
    void window_fits_the_screen();
    void every_row_button_and_the_plot_are_reachable();
};

void Test_small_screen::initTestCase()
{
    switch_off_update_checks();
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    qInfo("screen: %d x %d at a scale of %g", screen.width(), screen.height(),
        QGuiApplication::primaryScreen()->devicePixelRatio());
    // The launcher gives the small screen this test is about.
    QVERIFY(screen.width() <= 1366 && screen.height() <= 768);
}

void Test_small_screen::window_fits_the_screen()
{
    MainWindow window;
    const QSize room = QGuiApplication::primaryScreen()->availableSize() - frame;
    QVERIFY2(window.minimumSize().width() <= room.width()
            && window.minimumSize().height() <= room.height(),
        qPrintable(QString("minimum %1 x %2")
                       .arg(window.minimumSize().width())
                       .arg(window.minimumSize().height())));
    const QSize hint = window.minimumSizeHint();
    QVERIFY2(hint.width() <= room.width() && hint.height() <= room.height(),
        qPrintable(QString("minimum size hint %1 x %2").arg(hint.width()).arg(hint.height())));
    // It starts within the screen, not at a size made for a larger one.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
    QVERIFY(window.width() <= room.width() && window.height() <= room.height());
}

void Test_small_screen::every_row_button_and_the_plot_are_reachable()
{
    MainWindow window;
    // As large as the screen lets it be, which is what a maximised window gets.
    window.resize(QGuiApplication::primaryScreen()->availableSize() - frame);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
    for (int r = 0; r < 4; ++r)
        QCOMPARE(add_row(window, {false, QStringLiteral("127.0.64.%1").arg(r + 1)}), r);
    QVERIFY(window.width() <= QGuiApplication::primaryScreen()->availableSize().width());

    QTableWidget *cells = table(window);
    QList<QPoint> button_cells;
    for (int r = 0; r < window.row_count(); ++r)
        for (int c : {Column::address, Column::connect, Column::setup, Column::status,
                 Column::acquisition, Column::monitor, Column::cancel})
            button_cells << QPoint(c, r);
    button_cells << QPoint(Column::address, window.row_count())
                 << QPoint(Column::acquisition, window.row_count());
    for (const QPoint &cell : button_cells) {
        QPushButton *pushed = button(window, cell.y(), cell.x());
        QVERIFY2(pushed, qPrintable(QString("no button at %1, %2").arg(cell.y()).arg(cell.x())));
        cells->scrollTo(cells->model()->index(cell.y(), cell.x()));
        // Whole, and wide enough for its text.
        QTRY_COMPARE_WITH_TIMEOUT(
            pushed->visibleRegion().boundingRect(), pushed->rect(), Event_wait::ms);
        QVERIFY2(pushed->width() >= pushed->minimumSizeHint().width(),
            qPrintable(QString("%1: %2 wide, needs %3")
                           .arg(pushed->text())
                           .arg(pushed->width())
                           .arg(pushed->minimumSizeHint().width())));
    }

    auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    QVERIFY(plot->isVisible());
    QCOMPARE(plot->visibleRegion().boundingRect(), plot->rect());
    QVERIFY2(plot->width() >= 250 && plot->height() >= 120,
        qPrintable(QString("plot %1 x %2").arg(plot->width()).arg(plot->height())));
    const QRect in_window(plot->mapTo(&window, QPoint(0, 0)), plot->size());
    QVERIFY(window.rect().contains(in_window));
}

QTEST_MAIN(Test_small_screen)
#include "test_small_screen.moc"
