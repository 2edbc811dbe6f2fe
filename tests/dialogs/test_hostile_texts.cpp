// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from a unit that look like markup, name local files or hold control characters, shown by
// every dialog that shows unit texts: they are shown as they stand, nothing is loaded, nothing
// blocks, and each dialog is kept as a screenshot.

#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "dialogs/setup_dialog.h"
#include "link/dcct_thread.h"
#include "tests/support/process_memory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <limits>

#include "tests/support/event_waits.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString zero_text = QStringLiteral("<img src=\"/dev/zero\">");
const QString stdin_text = QStringLiteral("<img src=\"/dev/stdin\">");

QString screenshot_path(const QString &name)
{
    const QString dir = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Should a widget read the FIFO or standard input after all, it would wait for good: this
// thread then feeds both an end of file, again and again, so the test ends and says so.
class Unblocker : public QThread
{
public:
    Unblocker(const QString &fifo, int stdin_writer) : fifo(fifo), stdin_writer(stdin_writer) { }

    void finish()
    {
        done.release();
        wait();
    }

    std::atomic<bool> had_to_unblock {false};

private:
    void run() override
    {
        // Far longer than laying out a few dialogs takes; only a blocked GUI thread gets here.
        if (done.tryAcquire(1, 20000))
            return;
        had_to_unblock = true;
        ::close(stdin_writer);
        while (!done.tryAcquire(1, 100)) {
            const int fd = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QSemaphore done;
    QString fifo;
    int stdin_writer;
};

// Answers the message boxes the dialog opens, keeping a picture and what each said.
class Box_answerer : public QObject
{
public:
    explicit Box_answerer(QMessageBox::StandardButton answer, const QString &shot)
        : answer(answer), shot(shot)
    {
        connect(&timer, &QTimer::timeout, this, &Box_answerer::look);
        timer.start(10);
    }

    QStringList texts;
    QList<Qt::TextFormat> formats;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts.append(box->text());
        formats.append(box->textFormat());
        box->grab().save(screenshot_path(shot));
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    QTimer timer;
    QMessageBox::StandardButton answer;
    QString shot;
};

} // namespace

class Test_hostile_texts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void setup_dialog();
    void sd_card_boxes();
    void status_and_monitor();
    void unit_sizes_do_not_overflow();

private:
    Dcct_data hostile_record() const;
    // What the GUI thread did in between: no file read, no wait.
    void check_nothing_loaded(qint64 resident_before);

    QTemporaryDir folder;
    QString fifo;
    QString fifo_text;
    int stdin_writer = -1;
    std::unique_ptr<Unblocker> unblocker;
};

void Test_hostile_texts::initTestCase()
{
    fifo = folder.filePath("FIFO");
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    fifo_text = QStringLiteral("<img src=\"%1\">").arg(fifo);
    // Standard input becomes a pipe nobody writes to: reading it waits, as on a terminal.
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    QVERIFY(::dup2(ends[0], STDIN_FILENO) >= 0);
    ::close(ends[0]);
    stdin_writer = ends[1];
}

void Test_hostile_texts::cleanupTestCase()
{
    if (stdin_writer >= 0)
        ::close(stdin_writer);
}

Dcct_data Test_hostile_texts::hostile_record() const
{
    Dcct_data data;
    data.korvex_name = zero_text;
    data.korvex_des = fifo_text;
    data.korvex_sn = stdin_text;
    data.korvex_f_ver = QStringLiteral("<h1>2.1.0</h1>");
    data.dcct_des = zero_text;
    data.dcct_sn = fifo_text;
    data.dcct_model = QStringLiteral("3 ") + stdin_text;
    data.ip = zero_text;
    data.mask = fifo_text;
    data.gate = stdin_text;
    data.mac = QStringLiteral("<b>00</b>");
    data.ip_new = zero_text;
    data.sd_mounted = true;
    data.sd_status = fifo_text;
    data.sd_files = {QStringLiteral("<b>X</b>.TXT"), zero_text + QStringLiteral(".TXT"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("name.TXT")};
    data.sd_file_sizes = {100, 2048, 4096};
    data.password_on = true;
    return data;
}

void Test_hostile_texts::check_nothing_loaded(qint64 resident_before)
{
    unblocker->finish();
    QVERIFY2(!unblocker->had_to_unblock, "a widget read a FIFO or standard input");
    if (resident_memory_meaningful()) {
        const qint64 grown_mib = (resident_kib() - resident_before) / 1024;
        QVERIFY2(
            grown_mib < 200, qPrintable(QString("resident memory grew %1 MiB").arg(grown_mib)));
    }
}

void Test_hostile_texts::setup_dialog()
{
    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    QWidget window;
    window.resize(400, 300);
    window.show();
    const qint64 resident_before = resident_kib();
    unblocker = std::make_unique<Unblocker>(fifo, stdin_writer);
    unblocker->start();

    Setup_dialog dialog(&idle_unit, &window);
    dialog.setWindowTitle(zero_text);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    const Dcct_data data = hostile_record();
    dialog.update_status_conf_dialog(data);
    auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
    const QStringList shots = {"general", "acquisition", "alarm", "sd_card", "calibration"};
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QVERIFY(dialog.grab().save(screenshot_path("setup_dialog_hostile_" + shots.at(tab))));
    }
    check_nothing_loaded(resident_before);

    // Shown as they stand, markup and all.
    const QMap<QString, QString> shown = {{"label_korvex_des", fifo_text},
        {"label_korvex_sn", stdin_text}, {"label_korvex_f_ver", "<h1>2.1.0</h1>"},
        {"label_dcct_des", zero_text}, {"label_dcct_sn", fifo_text},
        {"label_dcct_model", "HX-300 X " + stdin_text}, {"label_ip_address", zero_text},
        {"label_sub_net", fifo_text}, {"label_gateway", stdin_text},
        {"label_mac_address", "<b>00</b>"}, {"label_SD_log", fifo_text}};
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        auto *label = dialog.findChild<QLabel *>(it.key());
        QCOMPARE(label->text(), it.value());
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    for (QLabel *label : dialog.findChildren<QLabel *>())
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEdit_korvex_name")->text(), zero_text);
    // The NUL is shown, not the end of the name.
    auto *files = dialog.findChild<QComboBox *>("comboBox_SD_files");
    QCOMPARE(files->itemText(2), QString("nul\\x00name.TXT   Size: 4.0 kB"));
}

void Test_hostile_texts::sd_card_boxes()
{
    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    QWidget window;
    window.show();
    const qint64 resident_before = resident_kib();
    unblocker = std::make_unique<Unblocker>(fifo, stdin_writer);
    unblocker->start();

    Setup_dialog dialog(&idle_unit, &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    Dcct_data data = hostile_record();
    dialog.update_status_conf_dialog(data);
    auto *files = dialog.findChild<QComboBox *>("comboBox_SD_files");
    auto *save = dialog.findChild<QPushButton *>("pushButton_SD_save");
    auto *remove = dialog.findChild<QPushButton *>("pushButton_SD_delete");

    const QStringList names = {"<b>X</b>.TXT", zero_text + ".TXT", "nul\\x00name.TXT"};
    for (int i = 0; i < names.size(); ++i) {
        files->setCurrentIndex(i);
        {
            Box_answerer answerer(QMessageBox::No, QString("box_delete_hostile_%1").arg(i));
            remove->click();
            QCOMPARE(answerer.texts, QStringList({"Delete " + names[i] + " from the SD-Card?"}));
            QCOMPARE(answerer.formats.value(0), Qt::PlainText);
        }
        save->click();
        data.sd_read_complete = false;
        Box_answerer answerer(QMessageBox::Ok, QString("box_read_failed_hostile_%1").arg(i));
        dialog.update_file_read_dialog(data);
        QCOMPARE(answerer.texts,
            QStringList({"Reading " + names[i] + " from the SD-Card failed. Nothing was saved."}));
        QCOMPARE(answerer.formats.value(0), Qt::PlainText);
    }
    check_nothing_loaded(resident_before);
}

void Test_hostile_texts::status_and_monitor()
{
    const qint64 resident_before = resident_kib();
    unblocker = std::make_unique<Unblocker>(fifo, stdin_writer);
    unblocker->start();
    Dcct_data data = hostile_record();
    data.korvex_name = fifo_text + zero_text;
    Dialog_status status(nullptr);
    Monitor monitor(nullptr);
    status.update_data_status_dialog(data);
    monitor.update_data_mon_dialog(data);
    status.show();
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status, Event_wait::ms));
    QVERIFY(QTest::qWaitForWindowExposed(&monitor, Event_wait::ms));
    QVERIFY(status.grab().save(screenshot_path("status_dialog_hostile")));
    QVERIFY(monitor.grab().save(screenshot_path("monitor_hostile")));
    check_nothing_loaded(resident_before);
    // Distinct titles, each with the name whole.
    QCOMPARE(status.windowTitle(), data.korvex_name + " Status");
    QCOMPARE(monitor.windowTitle(), data.korvex_name + " Monitor");
    for (QLabel *label : status.findChildren<QLabel *>() + monitor.findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// File sizes are the unit's word: 2^53 bytes, or 240 GB, must neither overflow the cast nor the
// progress of a read against them; the bar stays short of full until the read is complete.
void Test_hostile_texts::unit_sizes_do_not_overflow()
{
    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    QWidget window;
    Setup_dialog dialog(&idle_unit, &window);
    dialog.show();
    Dcct_data data;
    data.sd_mounted = true;
    data.sd_files = {"HUGE.TXT", "BIG.TXT"};
    data.sd_file_sizes = {9007199254740992.0, 245760000000.0};
    dialog.update_status_conf_dialog(data);
    auto *files = dialog.findChild<QComboBox *>("comboBox_SD_files");
    auto *bar = dialog.findChild<QProgressBar *>("progressBar_refresh");
    QCOMPARE(files->itemText(1), QString("BIG.TXT   Size: 240000000.0 kB"));
    const qint64 sizes[] = {qint64(9007199254740992.0), 245760000000};
    for (int i = 0; i < 2; ++i) {
        files->setCurrentIndex(i);
        dialog.findChild<QPushButton *>("pushButton_SD_save")->click();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);
        // What the link reports while such a file arrives, up to a unit that sends more than it
        // announced.
        for (const qint64 received : {qint64(0), sizes[i] / 2, sizes[i] - 1, sizes[i] * 2,
                 std::numeric_limits<qint64>::max()}) {
            emit idle_unit.sd_read_progress(received, sizes[i]);
            QCoreApplication::processEvents();
            QVERIFY2(bar->value() >= 0 && bar->value() < 100, qPrintable(files->currentText()));
        }
        QVERIFY(bar->value() >= 50);
        // The answer to the first read re-opens Save for the second.
        data.sd_read_complete = false;
        Box_answerer answerer(QMessageBox::Ok, "box_read_failed_huge");
        dialog.update_file_read_dialog(data);
        QCOMPARE(answerer.texts.size(), 1);
    }
}

QTEST_MAIN(Test_hostile_texts)
#include "test_hostile_texts.moc"
