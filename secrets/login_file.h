// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The passwords where no secret store answers: one file that only the user may read (0600) in
// a folder that only the user may enter (0700). A file or folder that others could read or
// change, or that is not a plain file and folder of the user's, is refused, never read: what
// such a file holds may be someone else's, and reading a FIFO would hang.
class Login_file
{
public:
    // folder: where the file lives; made (0700) when a password is first written.
    explicit Login_file(QString folder);

    // The file's passwords by key; none and why when the file could not be trusted or read. An
    // absent file holds no passwords.
    struct Contents
    {
        bool ok = false;
        QMap<QString, QString> passwords;
        QString error;
    };
    Contents read() const;
    // Replaces the file as a whole, atomically, so a failed write leaves the old one; the why
    // when it failed.
    std::optional<QString> write(const QMap<QString, QString> &passwords) const;

    QString folder() const { return folder_path; }
    QString file_name() const;

private:
    std::optional<QString> refusal_of_folder() const;
    std::optional<QString> make_folder() const;

    QString folder_path;
};
