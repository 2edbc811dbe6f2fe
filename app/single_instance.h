// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One viewer per account and settings profile. The first start listens on a local socket in
// the account's private runtime folder; a later start with the same profile hands its files
// to it and ends, and the running viewer opens them and comes to the front.
class Single_instance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        listening, // this process is the profile's viewer
        handed_over, // the running viewer took the files; this process ends
        failed, // see failure()
    };

    explicit Single_instance(QObject *parent = nullptr);

    // The socket of a profile (empty: the default one), or empty with failure() set when the
    // runtime folder could be reached by other accounts.
    QString socket_path(const QString &profile);

    // Hands files to the profile's running viewer, or becomes it when none answers.
    Start start(const QString &profile, const QStringList &files);
    // Becomes the viewer of the first numbered profile (2, 3, ...) that has none; the name
    // is profile() afterwards.
    Start start_new_profile();
    // True when a viewer of the profile answers on its socket.
    bool is_running(const QString &profile);

    QString profile() const { return profile_; }
    QString failure() const { return failure_; }

    // Longest wait for the running viewer to take the files.
    static constexpr int answer_wait_ms = 10000;

signals:
    // Another start asked this viewer to open files (maybe none) and come to the front.
    void files_handed_over(const QStringList &files);

private:
    bool hand_over(const QString &path, const QStringList &files);
    Start listen(const QString &path);
    void take_connection();

    QLocalServer *server = nullptr;
    QString profile_;
    QString failure_;
};
