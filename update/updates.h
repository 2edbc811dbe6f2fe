// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;

// Looks for updates through the installer's maintenance tool and hands over to
// its updater when the operator agrees.
class Updates : public QObject
{
    Q_OBJECT

public:
    // The maintenance tool sits in the parent folder of the program's folder.
    explicit Updates(QWidget *main_window);
    ~Updates() override;

    // The maintenance tool beside the installation: its ".exe" name on Windows.
    static QString maintenance_tool_file_name();
    static QString installed_tool_path();

    QString tool_path_in_use() const { return tool_path; }
    // For installations that keep the tool elsewhere, and for tests.
    void set_tool_path(const QString &path) { tool_path = path; }
    void set_check_timeout(int milliseconds) { check_timeout_ms = milliseconds; }

    // The maker's update page in the desktop's browser; an address from the settings that is
    // not an https: one is refused with a box.
    void open_repository_page();

public slots:
    // Nothing happens when isAutomaticUpdatesEnabled is false: a check the operator asks for
    // passes true.
    void checkUpdates(bool isAutomaticUpdatesEnabled, bool isAtStartup);
    void checkResult(int error, QByteArray data, bool isAtStartup);

private:
    void offer_update();
    // A tool another user could have planted is not run; the box says why.
    bool tool_may_run();
    void show_critical(const QString &text, Qt::TextFormat format);

    QWidget *main_window;
    QString tool_path;
    int check_timeout_ms;
};
