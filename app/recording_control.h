// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class Dcct_thread;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class Recorder;

// The window's side of continuous recording: the recorder itself, its menu (recording on or
// off, the recording folder) and, in the status bar, the file of every unit being recorded.
class Recording_control : public QObject
{
    Q_OBJECT

public:
    Recording_control(QMainWindow *window, const QString &program_version);
    ~Recording_control() override;

    // Records the thread's acquisitions from now on.
    void attach(Dcct_thread *thread);
    // The unit's acquisition cut short by a lost link does not go on: its file ends.
    void release(const Dcct_thread *thread);
    Recorder *recorder() const { return recorder_; }
    QAction *enabled_action() const { return enabled_; }
    QMenu *menu() const { return menu_; }
    QString folder() const { return folder_; }

private:
    struct File_state
    {
        QString path;
        qint64 bytes = 0;
        bool open = false;
    };
    void file_state(const Dcct_thread *unit, const QString &path, qint64 bytes, bool open);
    void warn(const QString &text);
    void show_files();
    // Shows the folder in the desktop's file manager, or says why it cannot and where it is.
    void open_folder();

    QMainWindow *window;
    Recorder *recorder_;
    QString folder_;
    QMenu *menu_ = nullptr;
    QAction *enabled_ = nullptr;
    QLabel *files_label = nullptr;
    QHash<const Dcct_thread *, File_state> files;
};

// A byte count as the operator reads it ("12.3 MB").
QString size_text(qint64 bytes);
