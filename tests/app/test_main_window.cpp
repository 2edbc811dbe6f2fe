// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "resources/version.h"
#include "settings/viewer_settings.h"

#include "settings/save_folder.h"
#include "tests/app/window_fixture.h"
#include "tests/support/modal_box_answerer.h"

#include "tests/support/closed_folder.h"
#include "tests/support/url_recorder.h"

#include "tests/support/event_waits.h"
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <qcustomplot.h>

class Test_main_window : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void title();
    void window_form();
    void table_holds_only_the_add_new_button();
    void menu_entries();
    void update_setting_at_start_data();
    void update_setting_at_start();
    void toggling_automatic_updates_stores_the_setting();
    void settings_that_cannot_be_saved_are_reported_once();
    void save_folder_that_cannot_be_saved_is_reported_once();
    void website_updates_opens_the_repository_page();
    void website_updates_opens_only_web_pages_data();
    void website_updates_opens_only_web_pages();
    void screenshot();

private:
    static QAction *action(MainWindow &window, const char *name)
    {
        return window.findChild<QAction *>(name);
    }
    static QString settings_file()
    {
        return QSettings(Viewer_settings::organisation, Viewer_settings::application).fileName();
    }

    // A build tree has no maintenance tool, so a start-up check says so.
    Modal_box_answerer answerer;
};

void Test_main_window::init()
{
    QFile::remove(settings_file());
}

void Test_main_window::title()
{
    QCOMPARE(application_title(), QString("KORVEX Viewer 2.0.0"));
}

void Test_main_window::window_form()
{
    MainWindow window;
    QCOMPARE(window.objectName(), QString("MainWindow"));
    QCOMPARE(window.size(), QSize(1200, 800));
    // Small enough for a 1366 x 768 laptop, and for 1920 x 1080 at a scale of 2.
    QCOMPARE(window.minimumSize(), QSize(640, 400));
    QCOMPARE(window.maximumSize(), QSize(16777215, 16777215));
    QCOMPARE(window.iconSize(), QSize(24, 24));
    QCOMPARE(window.styleSheet(),
        QString("*, *::separator, *::handle, *::tab-bar, *::tab, *::section { font-family: "
                "\"Segoe UI\", Frutiger, \"Frutiger Linotype\", \"Dejavu Sans\", "
                "\"Helvetica Neue\", Arial, sans-serif; font-size: 12pt; }"));

    auto *central = window.findChild<QWidget *>("centralWidget");
    QVERIFY(central);
    QCOMPARE(central->minimumSize(), QSize(400, 300));
    QCOMPARE(central->maximumSize(), QSize(1800, 1200));

    auto *tabs = window.findChild<QTabWidget *>("tabWidget");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QString("Data Logger"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->sizePolicy().verticalStretch(), 1);
    QCOMPARE(tabs->minimumSize(), QSize(300, 160));
    QCOMPARE(tabs->maximumSize(), QSize(1800, 800));

    auto *plot = window.findChild<QCustomPlot *>("customPlot");
    QVERIFY(plot);
    // In the tab, beside the measurements' panel.
    QCOMPARE(plot->parentWidget()->objectName(), QString("plot_splitter"));
    QCOMPARE(plot->parentWidget()->parentWidget()->objectName(), QString("tab"));
    QCOMPARE(plot->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    QVERIFY(window.findChild<QStatusBar *>("statusBar"));
    QCOMPARE(window.findChild<QMenuBar *>("menuBar")->geometry().height(), 24);
}

void Test_main_window::table_holds_only_the_add_new_button()
{
    Window_fixture window;
    QVERIFY(window.exposed());

    auto *table = window.findChild<QTableWidget *>("tableWidget_dcct");
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnCount(), 9);
    for (int column = 0; column < 9; ++column)
        QCOMPARE(table->cellWidget(0, column) != nullptr, column == 0);
    auto *add_new = qobject_cast<QPushButton *>(table->cellWidget(0, 0));
    QVERIFY(add_new);
    QCOMPARE(add_new->text(), QString("Add New"));
    QVERIFY(add_new->isVisible() && add_new->isEnabled());

    QVERIFY(!table->horizontalHeader()->isVisible());
    QVERIFY(!table->verticalHeader()->isVisible());
    const QStringList headers {"IP / COM", "Connect", "Configure", "Model", "Name", "Status",
        "Acquisition", "Monitor", "Close"};
    for (int column = 0; column < 9; ++column)
        QCOMPARE(table->horizontalHeaderItem(column)->text(), headers[column]);
    for (int column = 0; column < 9; ++column) {
        const bool stretch = column == 0 || column == 3 || column == 4;
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(column),
            stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 120);
    QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 30);
    QVERIFY(table->horizontalHeader()->cascadingSectionResizes());
    QCOMPARE(table->verticalHeader()->minimumSectionSize(), 30);
    // Table and plot share the window through a splitter: the operator gives the rows room.
    QVERIFY(qobject_cast<QSplitter *>(table->parentWidget()));
    QVERIFY(table->height() >= 120);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(table->iconSize(), QSize(70, 70));
    QCOMPARE(table->frameShape(), QFrame::NoFrame);
    QVERIFY(table->showGrid() && !table->isSortingEnabled() && !table->wordWrap());
}

void Test_main_window::menu_entries()
{
    // "Check for Updates..." follows the stored setting; everything else is always enabled.
    Viewer_settings().set_automatic_updates_enabled(true);
    MainWindow window;
    auto *menu = window.findChild<QMenu *>("menuFile");
    QVERIFY(menu);
    // The '&' marks the entry's Alt key; the operator reads the text without it.
    QCOMPARE(menu->title().remove('&'), QString("KORVEX-Viewer"));
    QStringList entries;
    for (QAction *entry : menu->actions())
        entries << (entry->isSeparator() ? QString("---") : entry->objectName());
    QCOMPARE(entries,
        (QStringList {"actionOpen_Recording", "actionClose_Recordings", "---",
            "actionCheck_for_Updates", "actionWebsite_Updates", "actionAutomatic_Updates_Enabled",
            "---", "actionChangelog", "---", "actionAbout", "---", "actionQuit"}));
    const QStringList texts {"Open Recording...", "Close Recordings", "", "Check for Updates...",
        "Website Updates", "Automatic Updates Enabled", "", "Changelog", "", "About", "", "Quit"};
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(menu->actions()[i]->text().remove('&'), texts[i]);
        // Nothing to close before a recording is opened.
        QCOMPARE(menu->actions()[i]->isEnabled(), texts[i] != "Close Recordings");
    }
    QVERIFY(action(window, "actionAutomatic_Updates_Enabled")->isCheckable());
}

void Test_main_window::update_setting_at_start_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("checked");
    // No maintenance tool beside the test program: checks start switched off.
    // clang-format off
    QTest::newRow("nothing stored, no tool") << QVariant() << false;
    QTest::newRow("stored false") << QVariant(false) << false;
    QTest::newRow("stored true") << QVariant(true) << true;
    // clang-format on
}

void Test_main_window::update_setting_at_start()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, checked);
    if (stored.isValid())
        Viewer_settings().set_automatic_updates_enabled(stored.toBool());

    MainWindow window;
    QCOMPARE(action(window, "actionAutomatic_Updates_Enabled")->isChecked(), checked);
    // A check the operator asks for runs whatever the automatic setting.
    QVERIFY(action(window, "actionCheck_for_Updates")->isEnabled());
    // Starting reads the setting and writes nothing.
    QCOMPARE(QFile::exists(settings_file()), stored.isValid());
}

void Test_main_window::toggling_automatic_updates_stores_the_setting()
{
    Viewer_settings().set_automatic_updates_enabled(true);
    Window_fixture window;
    QVERIFY(window.exposed());
    QAction *automatic = action(window, "actionAutomatic_Updates_Enabled");
    QAction *check = action(window, "actionCheck_for_Updates");

    automatic->trigger();
    QVERIFY(!automatic->isChecked());
    QVERIFY(check->isEnabled());
    QCOMPARE(QSettings(settings_file(), QSettings::NativeFormat).value("automaticUpdatesEnabled"),
        QVariant(false));

    automatic->trigger();
    QVERIFY(check->isEnabled());
    QVERIFY(Viewer_settings().automatic_updates_enabled(false));
    QCOMPARE(QSettings(settings_file(), QSettings::NativeFormat).value("automaticUpdatesEnabled"),
        QVariant(true));
}

void Test_main_window::settings_that_cannot_be_saved_are_reported_once()
{
    const QString folder = QFileInfo(settings_file()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    Window_fixture window;
    QVERIFY(window.exposed());
    QAction *automatic = action(window, "actionAutomatic_Updates_Enabled");
    const bool was_checked = automatic->isChecked();
    const int boxes_before = answerer.boxes.size();
    {
        Closed_folder closed(folder);
        if (closed.can_create())
            QSKIP("no way to close a folder here");
        automatic->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), boxes_before + 1, Event_wait::ms);
        automatic->trigger();
        automatic->trigger();
    }
    QCOMPARE(answerer.boxes.size(), boxes_before + 1);
    const auto &box = answerer.boxes.last();
    QCOMPARE(box.title, QString("KORVEX Viewer"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text,
        "The settings cannot be saved in " + settings_file()
            + ". Changes last only until the program ends.");
    QVERIFY(!QFile::exists(settings_file()));
    // The change holds while the program runs.
    QCOMPARE(automatic->isChecked(), !was_checked);
}

void Test_main_window::save_folder_that_cannot_be_saved_is_reported_once()
{
    const QString folder = QFileInfo(settings_file()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(settings_file());
    Window_fixture window;
    QVERIFY(window.exposed());
    const int boxes_before = answerer.boxes.size();
    {
        Closed_folder closed(folder);
        if (closed.can_create())
            QSKIP("no way to close a folder here");
        // A file saved: the folder it went to is remembered, or would be.
        Save_folder::remember(QDir::temp().filePath("trace.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), boxes_before + 1, Event_wait::ms);
        // Other changes the store cannot keep either: said once is enough.
        Save_folder::remember(QDir::home().filePath("other.txt"));
        action(window, "actionConnect_Units_at_Start")->trigger();
        action(window, "actionReconnect_Lost_Links")->trigger();
        QTest::qWait(200);
    }
    QCOMPARE(answerer.boxes.size(), boxes_before + 1);
    const auto &box = answerer.boxes.last();
    QCOMPARE(box.title, QString("KORVEX Viewer"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text,
        "The settings cannot be saved in " + settings_file()
            + ". Changes last only until the program ends.");
    QVERIFY(!QFile::exists(settings_file()));
    // The folder holds while the program runs.
    QCOMPARE(QFileInfo(Save_folder::start_path("x.txt")).absolutePath(), QDir::home().path());
}

void Test_main_window::website_updates_opens_the_repository_page()
{
    QSettings(Viewer_settings::organisation, Viewer_settings::application)
        .setValue("updateRepositoryPage", "https://updates.example.org/korvex viewer/");
    Url_recorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    MainWindow window;
    action(window, "actionWebsite_Updates")->trigger();
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(recorder.opened.size(), 1);
    // Parsed in tolerant mode: the blank is taken as %20.
    QCOMPARE(recorder.opened[0].toString(QUrl::FullyEncoded),
        QString("https://updates.example.org/korvex%20viewer/"));
}

void Test_main_window::website_updates_opens_only_web_pages_data()
{
    QTest::addColumn<QString>("address");
    // clang-format off
    QTest::newRow("desktop file") << "file:///tmp/evil.desktop";
    QTest::newRow("plain web") << "http://updates.example.org/";
    QTest::newRow("other scheme") << "javascript:alert(1)";
    QTest::newRow("no host") << "https:///etc/passwd";
    // clang-format on
}

void Test_main_window::website_updates_opens_only_web_pages()
{
    QFETCH(QString, address);
    QSettings(Viewer_settings::organisation, Viewer_settings::application)
        .setValue("updateRepositoryPage", address);
    Url_recorder recorder;
    const QString scheme = QUrl(address).scheme();
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    MainWindow window;
    const int boxes_before = answerer.boxes.size();
    action(window, "actionWebsite_Updates")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), boxes_before + 1, Event_wait::ms);
    QDesktopServices::unsetUrlHandler(scheme);
    QDesktopServices::unsetUrlHandler("https");
    QVERIFY(recorder.opened.isEmpty());
    QVERIFY2(answerer.boxes.last().text.endsWith("is not opened: only https: addresses are."),
        qPrintable(answerer.boxes.last().text));
}

void Test_main_window::screenshot()
{
    Viewer_settings().set_automatic_updates_enabled(false);
    MainWindow window;
    window.setWindowTitle(application_title());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
    QTest::qWait(100);
    const QString dir = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(window.grab().save(dir + "/main_window.png"));
}

QTEST_MAIN(Test_main_window)
#include "test_main_window.moc"
