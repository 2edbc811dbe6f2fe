// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/sd_card_tab.h"

#include "dialogs/sd_file_entry.h"
#include "dialogs/sd_file_writer.h"
#include "dialogs/unit_text.h"
#include "files/export_job.h"
#include "link/dcct_thread.h"
#include "settings/save_folder.h"
#include "ui_setup_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QProgressBar>

#include <algorithm>

namespace {
// Runs the SD-card part of the setup form. Requests become commands queued on the unit's thread,
// and the answers arrive later: show() takes the card's state and file list, show_read_progress()
// the reports during a read, and save_read_file() or link_lost() its end. Requests are judged by
// the mounted state of the last record given to show(). A read starts in read_selected(), which
// stores requested_name and disables the save button; a stored name marks the read as running
// until one of the two ending methods clears it and enables the button again.
const QString program_name = QStringLiteral("KORVEX Viewer");
// Only the link's word that the read is complete fills the bar.
constexpr int most_before_complete = 99;
} // namespace

Sd_card_tab::Sd_card_tab(
    Ui::Setup_dialog &form, Dcct_thread *unit, QWidget *dialog, Start_progress start_progress)
    : form(form), unit(unit), dialog(dialog), start_progress(std::move(start_progress))
{ }

Sd_card_tab::~Sd_card_tab() = default;

void Sd_card_tab::show(const Dcct_data &data)
{
    form.comboBox_SD_files->clear();
    sdMounted = data.sd_mounted;
    if (sdMounted) {
        form.pushButton_SD_mount_unmount->setText(tr("Unmount"));
        form.label_SD_status->setText(tr("Mounted"));
        for (int i = 0; i < data.sd_files.size(); ++i) {
            const QString &name = data.sd_files.at(i);
            const double size = i < data.sd_file_sizes.size() ? data.sd_file_sizes.at(i) : -1.0;
            // The entry shows the name escaped; the request goes with the name as listed.
            form.comboBox_SD_files->insertItem(
                i, Sd_file_entry::text(Unit_text::shown(name), size), name);
        }
    } else {
        form.pushButton_SD_mount_unmount->setText(tr("Mount"));
        form.label_SD_status->setText(tr("Not Mounted"));
    }
    form.label_SD_log->setText(Unit_text::shown(data.sd_status));
    form.label_SD_listing->setText(listing_note(data));
}

QString Sd_card_tab::listing_note(const Dcct_data &data)
{
    if (!data.sd_mounted || (!listing_asked && data.sd_files.isEmpty()))
        return QString();
    if (data.sd_listing_cut)
        return tr("The card holds more files than can be listed: only the first %1 "
                  "are shown.")
            .arg(data.sd_files.size());
    if (!data.sd_listing_complete)
        return tr("The file list could not be read completely from the unit: files "
                  "may be missing. Press Update to read it again.");
    return QString();
}

void Sd_card_tab::mount_or_unmount()
{
    // sdMounted is not flipped here: the query queued behind the command asks the unit, and show()
    // takes the state from the record.
    unit->enqueue_command(sdMounted ? Command_id::unmount_sd : Command_id::mount_sd);
    start_progress(1);
    unit->enqueue_command(Command_id::query_sd_mounted);
}

void Sd_card_tab::update_list()
{
    // Nothing is asked of a card that is not mounted, so there is no progress to show.
    if (!check_mounted())
        return;
    listing_asked = true;
    unit->enqueue_command(Command_id::list_sd_files);
    start_progress(1);
}

void Sd_card_tab::delete_selected()
{
    if (check_mounted()) {
        const QString name = selected_name();
        if (!name.isEmpty()
            && !Unit_text::ask(dialog, program_name,
                tr("Delete %1 from the SD-Card?").arg(Unit_text::shown(name))))
            return;
        unit->enqueue_command(Command_id::remove_sd_file, name);
    }
    listing_asked = true;
    start_progress(1);
    unit->enqueue_command(Command_id::list_sd_files);
}

bool Sd_card_tab::read_selected()
{
    if (copy || !check_mounted())
        return false;
    const QString entry = form.comboBox_SD_files->currentText();
    if (entry.isEmpty())
        return false;
    requested_name = selected_name();
    unit->enqueue_command(Command_id::read_sd_file, requested_name);
    // One read at a time: the answer carries no name, so a second one in flight could be saved
    // under the other's name.
    form.pushButton_SD_save->setEnabled(false);
    // Nothing received yet; the link's reports move the bar from here.
    QProgressBar *bar = form.progressBar_refresh;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->show();
    return true;
}

void Sd_card_tab::show_read_progress(qint64 received, qint64 expected)
{
    // A report that was still on its way when the read ended or was given up.
    if (requested_name.isEmpty())
        return;
    QProgressBar *bar = form.progressBar_refresh;
    // A negative size means the length is not known; a range of 0 to 0 turns the bar into a busy
    // indicator.
    if (expected < 0) {
        bar->setRange(0, 0);
    } else {
        // 500 of 2000 bytes gives 25, and 2000 of 2000 gives 100, held at 99. An expected size of
        // 0 is handled apart to avoid dividing by zero.
        const qint64 percent = expected == 0
            ? 0
            : std::min<qint64>(most_before_complete,
                qint64(double(std::max<qint64>(received, 0)) * 100.0 / double(expected)));
        bar->setRange(0, 100);
        // The bar does not move back within a read: at 40, a report of 30 percent leaves it at 40.
        bar->setValue(std::max(bar->value(), int(percent)));
    }
    bar->show();
}

void Sd_card_tab::link_lost()
{
    if (requested_name.isEmpty())
        return;
    const QString name = requested_name;
    requested_name.clear();
    form.pushButton_SD_save->setEnabled(true);
    warn(tr("Reading %1 from the SD-Card was interrupted: the link to the unit was "
            "lost. Nothing was saved.")
             .arg(Unit_text::shown(name)));
}

void Sd_card_tab::save_read_file(const Dcct_data &data)
{
    const QString name = requested_name.isEmpty() ? selected_name() : requested_name;
    requested_name.clear();
    form.pushButton_SD_save->setEnabled(true);
    form.progressBar_refresh->setRange(0, 100);
    if (!data.sd_read_complete) {
        hide_progress();
        warn(tr("Reading %1 from the SD-Card failed. Nothing was saved.")
                 .arg(Unit_text::shown(name)));
        return;
    }
    form.progressBar_refresh->setValue(100);
    const QString path = QFileDialog::getSaveFileName(dialog, tr("Save File"),
        Save_folder::start_path(Sd_file_entry::proposed_file_name(name)),
        tr("Text File (*.txt);; All (*.*)"));
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    form.pushButton_SD_save->setEnabled(false);
    form.progressBar_refresh->setRange(0, 0);
    const QList<QString> chunks = data.sd_file_lines;
    copy = std::make_unique<Export_job>([path, chunks](Export_progress &) {
        const QString error = Sd_file_writer::write(path, chunks);
        return error.isEmpty() ? Write_result {} : Write_result {false, error};
    });
    QObject::connect(copy.get(), &Export_job::finished, dialog,
        [this, path](const Write_result &result) { copy_written(path, result.error); });
    copy->start();
}

void Sd_card_tab::copy_written(const QString &path, const QString &error)
{
    // The job is still inside its finished() here; it goes once the event loop has it back.
    copy.release()->deleteLater();
    form.pushButton_SD_save->setEnabled(true);
    hide_progress();
    if (!error.isEmpty())
        warn(QStringLiteral("%1 could not be written: %2")
                 .arg(QDir::toNativeSeparators(path), error));
}

QString Sd_card_tab::selected_name() const
{
    // show() stores the unescaped name as item data; only an entry without data has its name taken
    // from the displayed text.
    const QVariant listed = form.comboBox_SD_files->currentData();
    return listed.isValid() ? listed.toString()
                            : Sd_file_entry::file_name(form.comboBox_SD_files->currentText());
}

bool Sd_card_tab::check_mounted()
{
    if (!sdMounted)
        warn(tr("SD-Card not Mounted"));
    return sdMounted;
}

void Sd_card_tab::warn(const QString &text)
{
    Unit_text::warn(dialog, program_name, text);
}

void Sd_card_tab::hide_progress()
{
    form.progressBar_refresh->hide();
    // Ends a busy indicator too, so the next use starts from an ordinary bar at 0.
    form.progressBar_refresh->setRange(0, 100);
    form.progressBar_refresh->setValue(0);
}
