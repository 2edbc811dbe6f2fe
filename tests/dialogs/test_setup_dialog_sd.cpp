// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/sd_file_entry.h"
#include "tests/dialogs/setup_dialog_fixture.h"
#include "tests/dialogs/setup_form_driver.h"
#include "tests/support/closed_folder.h"
#include "tests/support/fifo_target.h"
#include "tests/support/modal_box_answerer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

#include "tests/support/event_waits.h"
#include <unistd.h>

namespace {
// Answers the save-file dialog (with a path, or cancels it without one) and every message box
// on the way, and records what they said.
class Save_dialog_answerer : public QObject
{
public:
    // Looks for a modal dialog every 10 ms. The dialogs under test block their caller in an event
    // loop of their own, where this timer still ticks, so a test must create the answerer before
    // it clicks. An empty target means that the file dialog is to be cancelled.
    explicit Save_dialog_answerer(const QString &target) : target(target)
    {
        connect(&timer, &QTimer::timeout, this, &Save_dialog_answerer::look);
        timer.start(10);
    }

    // Names, captions and boxes grow by one entry for each dialog met, so their sizes also tell
    // how often the operator was asked. The filters are those of the last file dialog only.
    QStringList proposed_names;
    QStringList captions;
    QStringList filters;
    QStringList boxes; // "title|text"

private:
    // Handles at most one dialog per tick. With no modal widget both casts give null and nothing
    // happens. The visibility checks pass over a dialog that is not on screen yet or is already
    // closed.
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal); files && files->isVisible()) {
            captions.append(files->windowTitle());
            filters = files->nameFilters();
            // Taken before selectFile() replaces the proposal. Only the file name is kept, so the
            // folder in which the dialog opens does not matter.
            proposed_names.append(QFileInfo(files->selectedFiles().value(0)).fileName());
            if (target.isEmpty()) {
                files->reject();
            } else {
                // As the operator types it: selectFile() leaves the name field alone once the
                // field has the focus, which the window manager gives it at a moment of its own.
                files->selectFile(target);
                if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(target);
                // accept() can open the question about replacing a file, which again blocks in its
                // own event loop. Queued, it runs after look() has returned, so the timer is free
                // to tick and answer that question. The call goes by name because accept() is
                // protected in QFileDialog.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
            // Recorded before the click, while the box is certain to exist. A box is expected to
            // have a Yes or an Ok button, as button() returns null for one that it lacks.
            boxes.append(box->windowTitle() + "|" + box->text());
            // The file dialog's own question before it replaces a file: yes.
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->button(QMessageBox::Ok)->click();
        }
    }

    QString target;
    QTimer timer;
};

// Works on its own copy of the bytes and drops every carriage return, so "a\r\nb" becomes "a\nb".
// Saved copies are expected in this form, while the dump of the card still has the original line
// ends.
QByteArray without_carriage_returns(QByteArray bytes)
{
    return bytes.replace('\r', QByteArray());
}

// A file that cannot be opened gives "<missing>", so that a comparison can tell it from an empty
// file.
QByteArray file_content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces any earlier content. The file is closed when the function returns, so the bytes are
// written before the test goes on. A failed QVERIFY leaves only this helper, though the test still
// counts as failed.
void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList entries(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}
} // namespace

// The "SD Card" tab end to end against the simulated unit's card.
class Test_setup_dialog_sd : public QObject
{
    Q_OBJECT

private slots:
    void list_and_delete();
    void delete_with_an_empty_list();
    void mount_and_unmount();
    void card_missing();
    void save_copies_the_card_file_data();
    void save_copies_the_card_file();
    void cancelled_save_writes_nothing();
    void copy_of_unknown_size_shows_a_busy_bar();
    void failed_transfer_keeps_the_old_file();
    void unwritable_target_keeps_the_old_file();
    void fifo_target_is_refused();
    void growing_log_shows_in_the_listing();
    void second_save_waits_for_the_first();
    void silent_listing_is_said();
    void link_lost_amid_a_copy();
    void link_lost_amid_a_readback();

private:
    QPushButton *button(const char *name)
    {
        return unit->dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QComboBox *files() { return unit->dialog->findChild<QComboBox *>("comboBox_SD_files"); }
    bool open(const QStringList &sim_arguments = {}, int reply_timeout_ms = 3000);
    bool list();
    bool select(const QString &name);
    // The copy is written on a thread of its own; its end hides the bar and frees the button.
    bool copy_written()
    {
        return QTest::qWaitFor(
            [this] {
                return unit->dialog->findChild<QProgressBar *>("progressBar_refresh")->isHidden()
                    && button("pushButton_SD_save")->isEnabled();
            },
            Event_wait::ms);
    }

    // Held as a member so that unit and dialog outlive open(). The folder is shared by the tests
    // for the whole run, which is why they save under different file names.
    std::unique_ptr<Setup_dialog_fixture> unit;
    QTemporaryDir folder;
};

bool Test_setup_dialog_sd::open(const QStringList &sim_arguments, int reply_timeout_ms)
{
    unit = std::make_unique<Setup_dialog_fixture>();
    return unit->connect_unit(sim_arguments, reply_timeout_ms) && unit->open_dialog();
}

bool Test_setup_dialog_sd::list()
{
    button("pushButton_SD_list_update")->click();
    return unit->wait_for_readback();
}

bool Test_setup_dialog_sd::select(const QString &name)
{
    for (int i = 0; i < files()->count(); ++i)
        if (files()->itemText(i).startsWith(name + "   Size: ")) {
            files()->setCurrentIndex(i);
            return true;
        }
    return false;
}

void Test_setup_dialog_sd::list_and_delete()
{
    QVERIFY(open());
    unit->mark_wire();
    QVERIFY(list());
    const QStringList names = {"LOG0001.TXT", "LOG0002.TXT", "LOG0003.TXT", "EVENTS.TXT"};
    QStringList wire = {"SD:LS"};
    QStringList expected;
    for (const QString &name : names) {
        wire.append("SD:SIZE:" + name);
        const double size = Sim_process::sd_dump(name).size();
        // Below a kilobyte in bytes, so a small file does not read "0.7 kB" or "0.0 kB".
        expected.append(name + "   Size: "
            + (size < 1024 ? QString::number(size) + " B"
                           : QString::number(size / 1024, 'f', 1) + " kB"));
    }
    QCOMPARE(unit->wire_since_mark(), wire);
    QCOMPARE(entries(files()), expected);
    QVERIFY(expected.at(2).endsWith(" B"));

    // Declined: nothing is deleted.
    QVERIFY(select("EVENTS.TXT"));
    unit->mark_wire();
    {
        Modal_box_answerer answerer(QMessageBox::No);
        button("pushButton_SD_delete")->click();
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().text, QString("Delete EVENTS.TXT from the SD-Card?"));
        QCOMPARE(answerer.boxes.first().default_button, QMessageBox::No);
    }
    QTest::qWait(20 * Setup_dialog_fixture::period_ms);
    QCOMPARE(unit->wire_since_mark(), QStringList());

    Modal_box_answerer answerer(QMessageBox::Yes);
    button("pushButton_SD_delete")->click();
    QVERIFY(unit->wait_for_readback());
    QCOMPARE(answerer.boxes.size(), 1);
    wire = QStringList {"SD:RM:EVENTS.TXT", "SD:LS"};
    for (const QString &name : names.mid(0, 3))
        wire.append("SD:SIZE:" + name);
    QCOMPARE(unit->wire_since_mark(), wire);
    QCOMPARE(entries(files()), expected.mid(0, 3));
}

void Test_setup_dialog_sd::delete_with_an_empty_list()
{
    QVERIFY(open());
    QCOMPARE(files()->count(), 0);
    unit->mark_wire();
    button("pushButton_SD_delete")->click();
    QVERIFY(unit->wait_for_readback());
    QCOMPARE(unit->wire_since_mark().mid(0, 2), QStringList({"SD:RM:", "SD:LS"}));
    QCOMPARE(files()->count(), 4);
}

void Test_setup_dialog_sd::mount_and_unmount()
{
    QVERIFY(open());
    QCOMPARE(button("pushButton_SD_mount_unmount")->text(), QString("Unmount"));
    unit->mark_wire();
    button("pushButton_SD_mount_unmount")->click();
    QVERIFY(unit->wait_for_readback());
    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:UNMOUNT", "SD:?"}));
    COMPARE_SHOWN(unit->dialog,
        (QStringList {"pushButton_SD_mount_unmount=Mount", "label_SD_status=Not Mounted",
            "label_SD_log=Unmounted"}));

    unit->mark_wire();
    button("pushButton_SD_mount_unmount")->click();
    QVERIFY(unit->wait_for_readback());
    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:MOUNT", "SD:?"}));
    COMPARE_SHOWN(unit->dialog,
        (QStringList {"pushButton_SD_mount_unmount=Unmount", "label_SD_status=Mounted",
            "label_SD_log=Mounted"}));
}

void Test_setup_dialog_sd::card_missing()
{
    QVERIFY(open({"--sd-missing"}));
    COMPARE_SHOWN(unit->dialog,
        (QStringList {"label_SD_status=Not Mounted", "pushButton_SD_mount_unmount=Mount"}));
    Save_dialog_answerer answerer({});
    unit->mark_wire();
    button("pushButton_SD_list_update")->click();
    button("pushButton_SD_save")->click();
    QTest::qWait(20 * Setup_dialog_fixture::period_ms);
    QCOMPARE(unit->wire_since_mark(), QStringList());
    // Delete still refreshes the list, which the unit refuses.
    button("pushButton_SD_delete")->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit->wire_since_mark(), QStringList({"SD:LS"}), Event_wait::ms);
    QCOMPARE(answerer.boxes,
        QStringList({"KORVEX Viewer|SD-Card not Mounted", "KORVEX Viewer|SD-Card not Mounted",
            "KORVEX Viewer|SD-Card not Mounted"}));
    QVERIFY(answerer.captions.isEmpty());

    unit->mark_wire();
    button("pushButton_SD_mount_unmount")->click();
    QVERIFY(unit->wait_for_readback());
    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:MOUNT", "SD:?"}));
    COMPARE_SHOWN(unit->dialog,
        (QStringList {
            "label_SD_status=Not Mounted", "label_SD_log=Mounting Fail (Is SD present?)"}));
}

void Test_setup_dialog_sd::save_copies_the_card_file_data()
{
    QTest::addColumn<QStringList>("sim_arguments");
    QTest::addColumn<QString>("name");
    // The unit paces its chunks so that the copy lasts seconds: the bar must move on the way.
    QTest::addColumn<bool>("long_copy");

    // clang-format off
    QTest::newRow("several MB") << QStringList() << "LOG0002.TXT" << true;
    QTest::newRow("upper-case name, small") << QStringList() << "LOG0003.TXT" << false;
    QTest::newRow("lines holding ACK") << QStringList {"--sd-ack-file"} << "ACKLOG.TXT" << false;
    // clang-format on
}

void Test_setup_dialog_sd::save_copies_the_card_file()
{
    QFETCH(QStringList, sim_arguments);
    QFETCH(QString, name);
    QFETCH(bool, long_copy);

    QVERIFY(open(sim_arguments));
    QVERIFY(list());
    QVERIFY(select(name));
    const QString target = folder.filePath(name + ".copy");
    write_file(target, "an older copy\n");
    Save_dialog_answerer answerer(target);

    // Every value the bar takes during the copy, and whether the link had ended the read then.
    std::atomic<bool> read_ended {false};
    QObject::connect(unit->thread.get(), &Dcct_thread::file_read,
        [&read_ended](const Dcct_data &) { read_ended = true; });
    auto *bar = unit->dialog->findChild<QProgressBar *>("progressBar_refresh");
    QList<QPair<int, bool>> values;
    QObject::connect(bar, &QProgressBar::valueChanged, unit->dialog, [&](int value) {
        values.append({value, read_ended});
    });

    unit->mark_wire();
    button("pushButton_SD_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        answerer.boxes.size() == 1, Event_wait::ms); // replacing the older copy was confirmed
    QVERIFY(copy_written());

    // The bar followed the bytes: it only rose, stayed short of full until the link said the
    // read was complete, and filled then (hiding it afterwards resets it).
    int full = -1;
    for (int i = 0; i < values.size() && full < 0; ++i)
        full = values[i].first == 100 ? i : -1;
    QVERIFY(full >= 0);
    QVERIFY(values[full].second);
    for (int i = 1; i < full; ++i)
        QVERIFY(values[i].first >= values[i - 1].first);
    if (long_copy)
        QVERIFY(std::any_of(values.begin(), values.begin() + full,
            [](const QPair<int, bool> &value) { return value.first > 0; }));

    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:READ:" + name}));
    QCOMPARE(answerer.captions, QStringList({"Save File"}));
    QCOMPARE(answerer.proposed_names, QStringList({name}));
    QCOMPARE(answerer.filters.value(0), QString("Text File (*.txt)"));
    QVERIFY(answerer.boxes.first().contains("already exists"));
    const QByteArray copy = file_content(target);
    const QByteArray expected = without_carriage_returns(Sim_process::sd_dump(name, sim_arguments));
    QCOMPARE(copy.size(), expected.size());
    QVERIFY(copy == expected);
    QVERIFY(unit->dialog->findChild<QProgressBar *>("progressBar_refresh")->isHidden());
}

void Test_setup_dialog_sd::cancelled_save_writes_nothing()
{
    QVERIFY(open());
    QVERIFY(list());
    QVERIFY(select("LOG0003.TXT"));
    Save_dialog_answerer answerer({});
    button("pushButton_SD_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.captions.size(), 1, Event_wait::ms);
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(answerer.proposed_names, QStringList({"LOG0003.TXT"}));
    QVERIFY(!QFile::exists("LOG0003.TXT"));
    // Nothing came back: the bar stays until the next read-back.
    QVERIFY(!unit->dialog->findChild<QProgressBar *>("progressBar_refresh")->isHidden());
}

void Test_setup_dialog_sd::copy_of_unknown_size_shows_a_busy_bar()
{
    QVERIFY(open({"--control", "--sd-pace", "5"}, 1000));
    // A file not listed yet sends the link to ask the unit for its size, and the answer comes
    // too late: half a time-out after it, so that the link's wait for the owed line before the
    // next request takes it with half a time-out to spare.
    QVERIFY(unit->thread->snapshot().sd_files.isEmpty());
    files()->insertItem(0, "LOG0002.TXT");
    files()->setCurrentIndex(0);
    const QString target = folder.filePath("unknown-size.copy");
    Save_dialog_answerer answerer(target);
    QVERIFY(unit->sim.order("0 late 1500 1"));
    unit->mark_wire();
    button("pushButton_SD_save")->click();
    auto *bar = unit->dialog->findChild<QProgressBar *>("progressBar_refresh");
    // The unit paces the chunks of several MB over seconds: the read is still running.
    QTRY_VERIFY_WITH_TIMEOUT(
        bar->isVisible() && bar->maximum() == 0 && unit->file_reads == 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.captions.size(), 1, Event_wait::ms);
    QVERIFY(copy_written());
    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:SIZE:LOG0002.TXT", "SD:READ:LOG0002.TXT"}));
    QCOMPARE(file_content(target), without_carriage_returns(Sim_process::sd_dump("LOG0002.TXT")));
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->maximum(), 100);
}

void Test_setup_dialog_sd::failed_transfer_keeps_the_old_file()
{
    QVERIFY(open({}, 300));
    QVERIFY(list());
    // A listing older than the card: the file has gone since.
    files()->insertItem(0, "GHOST.TXT   Size: 1.0 kB");
    files()->setCurrentIndex(0);
    const QString target = folder.filePath("ghost.txt");
    write_file(target, "the operator's older copy\n");
    Save_dialog_answerer answerer(target);
    unit->mark_wire();
    button("pushButton_SD_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 1, Event_wait::ms);

    // The listing gave no size for the file, so the link asks for it before reading.
    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:SIZE:GHOST.TXT", "SD:READ:GHOST.TXT"}));
    QCOMPARE(answerer.boxes.first(),
        QString("KORVEX Viewer|Reading GHOST.TXT from the SD-Card failed. Nothing was saved."));
    QVERIFY(answerer.captions.isEmpty());
    QCOMPARE(file_content(target), QByteArray("the operator's older copy\n"));
    QVERIFY(unit->dialog->findChild<QProgressBar *>("progressBar_refresh")->isHidden());
}

void Test_setup_dialog_sd::unwritable_target_keeps_the_old_file()
{
    QVERIFY(open());
    QVERIFY(list());
    QVERIFY(select("LOG0003.TXT"));
    // A folder that takes no new file (the copy goes to a new file first). Root writes
    // anywhere, so it gets a read-only file of the kernel's, in a folder whose files all read
    // without blocking: Qt 6's file dialog reads the start of each file it lists.
    QString target;
    const bool root = ::geteuid() == 0;
    if (root) {
        target = "/proc/sys/kernel/version";
    } else {
        QVERIFY(QDir(folder.path()).mkdir("locked"));
        target = folder.filePath("locked/copy.txt");
        write_file(target, "the operator's older copy\n");
        QVERIFY(QFile::setPermissions(
            folder.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray old_content = file_content(target);
    Save_dialog_answerer answerer(target);
    button("pushButton_SD_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(
        !answerer.boxes.isEmpty() && answerer.boxes.last().contains("could not be written"),
        Event_wait::ms);

    QVERIFY(answerer.boxes.last().startsWith("KORVEX Viewer|" + target));
    QCOMPARE(file_content(target), old_content);
    if (!root)
        QFile::setPermissions(folder.filePath("locked"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// In a folder that takes no new file the copy goes into the target itself; a FIFO there held
// the window in open() until a reader came.
void Test_setup_dialog_sd::fifo_target_is_refused()
{
    QVERIFY(open());
    QVERIFY(list());
    QVERIFY(select("LOG0003.TXT"));
    QTemporaryDir target_dir;
    const QString target = target_dir.filePath("copy.txt");
    Fifo_target fifo(target);
    QVERIFY(fifo.made);
    Save_dialog_answerer answerer(target);
    {
        Closed_folder closed(target_dir.path());
        QVERIFY(!closed.can_create());
        button("pushButton_SD_save")->click();
        QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, Event_wait::ms);
        QTRY_VERIFY_WITH_TIMEOUT(
            !answerer.boxes.isEmpty() && answerer.boxes.last().contains("could not be written"),
            Event_wait::ms);
    }
    QCOMPARE(answerer.boxes.last(),
        "KORVEX Viewer|" + target + " could not be written: it is a FIFO, not a regular file");
    QCOMPARE(fifo.bytes_read.load(), qint64(0));
    QVERIFY(button("pushButton_SD_save")->isEnabled());
}

void Test_setup_dialog_sd::growing_log_shows_in_the_listing()
{
    QVERIFY(open());
    // Saving ticked in data-logger mode, applied, then an acquisition without printing.
    QVERIFY(Setup_form_driver::set(unit->dialog, "checkBox_save_to_SD=click"));
    button("pushButton_apply_mode")->click();
    QVERIFY(unit->wait_for_readback());
    QCOMPARE(unit->last.save_on, true);
    unit->thread->enqueue_command(Command_id::set_acquisition, "ON");
    QTRY_VERIFY_WITH_TIMEOUT(unit->thread->snapshot().acquiring, Event_wait::ms);

    QTest::qWait(300);
    QVERIFY(list());
    const QString entry = files()->itemText(files()->count() - 1);
    QVERIFY2(entry.startsWith("LOG0004.TXT   Size: "), qPrintable(entry));
    const double first = Sd_file_entry::size_kb(entry);
    QTest::qWait(1200);
    QVERIFY(list());
    const double second = Sd_file_entry::size_kb(files()->itemText(files()->count() - 1));
    QVERIFY2(second > first, qPrintable(QString("%1 then %2 kB").arg(first).arg(second)));
    unit->thread->enqueue_command(Command_id::set_acquisition, "OFF");
    QVERIFY(unit->wait_for_idle());
}

// A file's content carries no name: with two reads in flight the first copy would be proposed
// under the second file's name.
void Test_setup_dialog_sd::second_save_waits_for_the_first()
{
    QVERIFY(open({"--sd-pace", "100"}));
    QVERIFY(list());
    QVERIFY(select("LOG0001.TXT"));
    const QString target = folder.filePath("first.copy");
    Save_dialog_answerer answerer(target);
    unit->mark_wire();
    button("pushButton_SD_save")->click();
    QVERIFY(!button("pushButton_SD_save")->isEnabled());
    QVERIFY(select("LOG0003.TXT"));
    button("pushButton_SD_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit->file_reads, 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.captions.size(), 1, Event_wait::ms);
    QCOMPARE(answerer.proposed_names, QStringList({"LOG0001.TXT"}));
    QVERIFY(copy_written());
    QCOMPARE(file_content(target), without_carriage_returns(Sim_process::sd_dump("LOG0001.TXT")));
    QVERIFY(button("pushButton_SD_save")->isEnabled());
    QVERIFY(unit->wait_for_idle());
    QCOMPARE(unit->wire_since_mark(), QStringList({"SD:READ:LOG0001.TXT"}));
}

void Test_setup_dialog_sd::silent_listing_is_said()
{
    QVERIFY(open({"--control"}, 300));
    auto *note = unit->dialog->findChild<QLabel *>("label_SD_listing");
    QVERIFY(note->text().isEmpty());
    QVERIFY(unit->sim.order("0 silence 3000"));
    QVERIFY(list());
    QCOMPARE(files()->count(), 0);
    QCOMPARE(note->text(),
        QString("The file list could not be read completely from the unit: files may be missing. "
                "Press Update to read it again."));
    unit->dialog->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(3);
    QVERIFY(note->isVisible());

    // Answered again: the note goes.
    QTRY_VERIFY_WITH_TIMEOUT(unit->wait_for_idle() && list() && files()->count() == 4, 20000);
    QVERIFY(note->text().isEmpty());
}

void Test_setup_dialog_sd::link_lost_amid_a_copy()
{
    QVERIFY(open({"--control", "--sd-pace", "5"}));
    QVERIFY(list());
    QVERIFY(select("LOG0002.TXT"));
    Modal_box_answerer answerer;
    unit->mark_wire();
    button("pushButton_SD_save")->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        unit->wire_since_mark(), QStringList({"SD:READ:LOG0002.TXT"}), Event_wait::ms);
    QVERIFY(unit->sim.order("0 close"));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 1, 10000);
    QCOMPARE(answerer.boxes.first().text,
        QString("Reading LOG0002.TXT from the SD-Card was interrupted: the link to the unit was "
                "lost. Nothing was saved."));
    QCOMPARE(unit->file_reads, 0);
    QVERIFY(unit->dialog->findChild<QLabel *>("label_link_state")->isVisible());
}

// The record a lost link leaves behind is its reset one: the dialog keeps what it read last and
// takes no settings until the unit is back.
void Test_setup_dialog_sd::link_lost_amid_a_readback()
{
    QVERIFY(open({"--control"}));
    auto *name = unit->dialog->findChild<QLineEdit *>("lineEdit_korvex_name");
    auto *date = unit->dialog->findChild<QDateEdit *>("dateEdit_date");
    const QString shown_name = name->text();
    const QDate shown_date = date->date();
    QVERIFY(shown_name != "-");
    button("pushButton_refresh")->click();
    QVERIFY(unit->sim.order("0 close"));
    QTRY_VERIFY_WITH_TIMEOUT(!unit->thread->is_connected, 10000);
    auto *state = unit->dialog->findChild<QLabel *>("label_link_state");
    QTRY_VERIFY_WITH_TIMEOUT(state->isVisible(), Event_wait::ms);
    QVERIFY(state->text().startsWith("KORVEX disconnected"));
    // Whatever the thread still reports is its reset record.
    QTRY_VERIFY_WITH_TIMEOUT(unit->readbacks > 0 && unit->last.korvex_name == "-", Event_wait::ms);
    QCOMPARE(name->text(), shown_name);
    QCOMPARE(date->date(), shown_date);
    QVERIFY(unit->dialog->findChild<QProgressBar *>("progressBar_refresh")->isHidden());
    for (const char *pressable : {"pushButton_apply_date", "pushButton_apply_mode",
             "pushButton_SD_save", "pushButton_refresh", "pushButton_password"})
        QVERIFY2(!button(pressable)->isEnabled(), pressable);
    QVERIFY(button("pushButton_Close")->isEnabled());
}

QTEST_MAIN(Test_setup_dialog_sd)
#include "test_setup_dialog_sd.moc"
