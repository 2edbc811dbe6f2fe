// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording_control.h"

#include "record/data_folder.h"
#include "record/record_settings.h"
#include "record/recorder.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QUrl>

// Builds the recording menu and status bar label and keeps them in step with the recorder. The
// recorder reports each file's state, which goes into a table keyed by unit; the label and its
// tooltip are then rebuilt from the whole table, as they are when recording is switched on or off.
// Warnings take a separate way, to a message box and the status bar. Sizes change unit at powers
// of 1024, so 1536 bytes read "1.5 kB".
QString size_text(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 kB").arg(QString::number(bytes / 1024.0, 'f', 1));
    if (bytes < qint64(1024) * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(QString::number(bytes / (1024.0 * 1024), 'f', 1));
    // Two decimals, so that a growing file still moves the text about every 10 MB.
    return QStringLiteral("%1 GB").arg(QString::number(bytes / (1024.0 * 1024 * 1024), 'f', 2));
}

Recording_control::Recording_control(QMainWindow *window, const QString &program_version)
    : QObject(window), window(window), recorder_(new Recorder(this)),
      folder_(Record_settings::folder())
{
    recorder_->set_folder(folder_);
    recorder_->set_free_space_limit(Record_settings::free_space_limit());
    Recording_storage storage;
    storage.compressed = Record_settings::compressed();
    recorder_->set_storage(storage);
    recorder_->set_program_version(program_version);
    recorder_->set_enabled(Record_settings::enabled());
    connect(recorder_, &Recorder::file_state, this, &Recording_control::file_state);
    connect(recorder_, &Recorder::warning, this,
        [this](const Dcct_thread *, const QString &text) { warn(text); });

    QMenu *menu = window->menuBar()->addMenu(tr("&Recording"));
    menu->setObjectName(QStringLiteral("menuRecording"));
    enabled_ = menu->addAction(tr("&Record Acquisitions"));
    enabled_->setObjectName(QStringLiteral("actionRecord_Acquisitions"));
    enabled_->setCheckable(true);
    enabled_->setChecked(Record_settings::enabled());
    connect(enabled_, &QAction::toggled, this, [this](bool on) {
        Record_settings::set_enabled(on);
        recorder_->set_enabled(on);
        show_files();
    });
    QAction *open_folder = menu->addAction(tr("Open Recording &Folder"));
    open_folder->setObjectName(QStringLiteral("actionOpen_Recording_Folder"));
    connect(open_folder, &QAction::triggered, this, &Recording_control::open_folder);
    menu_ = menu;

    files_label = new QLabel(window);
    files_label->setObjectName(QStringLiteral("label_recording"));
    files_label->setTextFormat(Qt::PlainText);
    window->statusBar()->addPermanentWidget(files_label);
    show_files();
}

Recording_control::~Recording_control() = default;

void Recording_control::attach(Dcct_thread *thread)
{
    recorder_->attach(thread);
}

void Recording_control::release(const Dcct_thread *thread)
{
    recorder_->end_awaiting_resume(thread);
}

void Recording_control::file_state(
    const Dcct_thread *unit, const QString &path, qint64 bytes, bool open)
{
    // The byte count replaces the previous one, so it is a total and not an increment. Removing a
    // unit without an entry is harmless.
    if (open)
        files[unit] = {path, bytes, true};
    else
        files.remove(unit);
    show_files();
}

void Recording_control::show_files()
{
    if (files.isEmpty()) {
        files_label->setText(enabled_->isChecked() ? QString() : tr("Recording off"));
        files_label->setToolTip(tr("Recording folder: ") + QDir::toNativeSeparators(folder_));
        return;
    }
    QStringList lines;
    qint64 total = 0;
    for (const File_state &file : qAsConst(files)) {
        lines.append(
            QDir::toNativeSeparators(file.path) + QStringLiteral("  ") + size_text(file.bytes));
        total += file.bytes;
    }
    lines.sort();
    if (files.size() == 1)
        files_label->setText(tr("Recording %1 (%2)")
                                 .arg(QFileInfo(files.begin()->path).fileName(), size_text(total)));
    else
        files_label->setText(tr("Recording %1 files (%2)").arg(files.size()).arg(size_text(total)));
    files_label->setToolTip(lines.join(QLatin1Char('\n')));
}

void Recording_control::open_folder()
{
    QString why = Data_folder::refusal(folder_);
    if (why.isEmpty() && !QDir().mkpath(folder_))
        why = QStringLiteral("it cannot be created");
    if (why.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder_)))
        return;
    if (why.isEmpty())
        why = QStringLiteral("the desktop has no program that shows folders");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Recording"),
        QStringLiteral("The recording folder cannot be opened: %1.\n\nIt is %2")
            .arg(why, QDir::toNativeSeparators(folder_)),
        QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    // The path can be copied into a file manager of the operator's choice.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void Recording_control::warn(const QString &text)
{
    // Not modal: acquisition and plot go on while the operator reads it.
    auto *box
        = new QMessageBox(QMessageBox::Warning, tr("Recording"), text, QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    window->statusBar()->showMessage(text, 10000);
}
