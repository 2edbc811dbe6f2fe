// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

#include <QString>

#include <functional>
#include <memory>

class Dcct_thread;
class Export_job;
class QWidget;
struct Dcct_data;
namespace Ui {
class Setup_dialog;
}

// The "SD Card" tab of the setup dialog: mount state, file list, delete and the copy of a
// card file to a local text file.
class Sd_card_tab
{
    Q_DECLARE_TR_FUNCTIONS(Sd_card_tab)

public:
    using Start_progress = std::function<void(int factor)>;

    Sd_card_tab(
        Ui::Setup_dialog &form, Dcct_thread *unit, QWidget *dialog, Start_progress start_progress);
    // A copy still being written is finished first: it only waits on a regular file.
    ~Sd_card_tab();

    // Read-back: the mount state, the list and the mount message of the record.
    void show(const Dcct_data &data);
    bool mounted() const { return sdMounted; }

    void mount_or_unmount();
    void update_list();
    void delete_selected();
    // True when a read was asked for; the bar then shows the read, not an estimate.
    bool read_selected();
    // A read under way: the bar follows the bytes received, busy while the size is unknown.
    void show_read_progress(qint64 received, qint64 expected);
    // The unit's answer to read_selected: the file's content, saved only when the link read all
    // of it.
    void save_read_file(const Dcct_data &data);
    // The link went down: a read in flight will never be answered.
    void link_lost();

private:
    QString selected_name() const;
    QString listing_note(const Dcct_data &data);
    bool check_mounted();
    void warn(const QString &text);
    void hide_progress();
    void copy_written(const QString &path, const QString &error);

    Ui::Setup_dialog &form;
    Dcct_thread *unit;
    QWidget *dialog;
    Start_progress start_progress;
    bool sdMounted = false;
    // The file asked for last; the answer is saved under its name even if another entry has
    // been selected meanwhile.
    QString requested_name;
    // A listing was asked for in this dialog: only then does the record's listing state say
    // anything about the list shown.
    bool listing_asked = false;
    // The local copy being written, off the GUI thread: a slow disk never stops the dialog.
    std::unique_ptr<Export_job> copy;
};
