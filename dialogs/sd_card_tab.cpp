#include "sd_card_tab.h"

#include "dcct_thread.h"
#include "save_folder.h"
#include "sd_file_entry.h"
#include "sd_file_writer.h"
#include "ui_setup_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {
const QString program_name = QStringLiteral("KORVEX Viewer");
} // namespace

Sd_card_tab::Sd_card_tab(
    Ui::Setup_dialog &form, Dcct_thread *unit, QWidget *dialog, Start_progress start_progress)
    : form(form), unit(unit), dialog(dialog), start_progress(std::move(start_progress))
{ }

void Sd_card_tab::show(const Dcct_data &data)
{
    form.comboBox_SD_files->clear();
    sdMounted = data.sd_mounted;
    if (sdMounted) {
        form.pushButton_SD_mount_unmount->setText(QStringLiteral("Unmount"));
        form.label_SD_status->setText(QStringLiteral("Mounted"));
        for (int i = 0; i < data.sd_files.size(); ++i) {
            const QString &name = data.sd_files.at(i);
            const double size = i < data.sd_file_sizes.size() ? data.sd_file_sizes.at(i) : -1.0;
            form.comboBox_SD_files->insertItem(i, Sd_file_entry::text(name, size));
        }
    } else {
        form.pushButton_SD_mount_unmount->setText(QStringLiteral("Mount"));
        form.label_SD_status->setText(QStringLiteral("Not Mounted"));
    }
    form.label_SD_log->setText(data.sd_status);
}

void Sd_card_tab::mount_or_unmount()
{
    unit->enqueue_command(sdMounted ? 102 : 101);
    start_progress(1);
    unit->enqueue_command(103);
}

void Sd_card_tab::update_list()
{
    if (check_mounted())
        unit->enqueue_command(96);
    start_progress(1);
}

void Sd_card_tab::delete_selected()
{
    if (check_mounted())
        unit->enqueue_command(98, Sd_file_entry::file_name(form.comboBox_SD_files->currentText()));
    start_progress(1);
    unit->enqueue_command(96);
}

void Sd_card_tab::read_selected()
{
    if (!check_mounted())
        return;
    const QString entry = form.comboBox_SD_files->currentText();
    if (entry.isEmpty())
        return;
    requested_name = Sd_file_entry::file_name(entry);
    unit->enqueue_command(97, requested_name);
    // One polling period more per 8 kB.
    start_progress(static_cast<int>(Sd_file_entry::size_kb(entry) * 0.125));
}

void Sd_card_tab::save_read_file(const Dcct_data &data)
{
    const QString name = requested_name.isEmpty()
        ? Sd_file_entry::file_name(form.comboBox_SD_files->currentText())
        : requested_name;
    requested_name.clear();
    if (!data.sd_read_complete) {
        hide_progress();
        warn(QStringLiteral("Reading %1 from the SD-Card failed. Nothing was saved.").arg(name));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(dialog, QStringLiteral("Save File"),
        Save_folder::start_path(Sd_file_entry::proposed_file_name(name)),
        QStringLiteral("Text File (*.txt);; All (*.*)"));
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    const QString error = Sd_file_writer::write(path, data.sd_file_lines);
    hide_progress();
    if (!error.isEmpty())
        warn(QStringLiteral("%1 could not be written: %2")
                 .arg(QDir::toNativeSeparators(path), error));
}

bool Sd_card_tab::check_mounted()
{
    if (!sdMounted)
        warn(QStringLiteral("SD-Card not Mounted"));
    return sdMounted;
}

void Sd_card_tab::warn(const QString &text)
{
    QMessageBox::warning(dialog, program_name, text, QMessageBox::Ok);
}

void Sd_card_tab::hide_progress()
{
    form.progressBar_refresh->hide();
    form.progressBar_refresh->setValue(0);
}
