// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "secrets/keychain_store.h"
#include "secrets/login_file.h"

#include <QObject>
#include <QString>

// The passwords of broker logins, keyed "username@host:port": in the desktop's secret store,
// or where none answers in a file only the user may read (Login_file), never in the settings
// file. Every request is answered asynchronously by one signal; nothing here waits for the
// store. Passwords are never logged, and a why never holds one.
class Login_store : public QObject
{
    Q_OBJECT

public:
    enum class Where {
        secret_store_or_file, // the secret store; the file where it does not answer
        file_only
    };

    // The secret store, else the file in default_folder().
    explicit Login_store(QObject *parent = nullptr);
    Login_store(Where where, const QString &file_folder, QObject *parent = nullptr);

    static QString key_of(const QString &username, const QString &host, int port);
    // A folder of its own beside the settings file.
    static QString default_folder();

    void read(const QString &key);
    void write(const QString &key, const QString &password);
    void remove(const QString &key);

    QString file_name() const { return file.file_name(); }

signals:
    // found false with an empty why: nothing is kept under the key.
    void read_finished(const QString &key, bool found, const QString &password, const QString &why);
    void write_finished(const QString &key, bool ok, const QString &why);
    void remove_finished(const QString &key, bool ok, const QString &why);

private:
    void keychain_read(
        const QString &key, Keychain_outcome outcome, const QString &password, const QString &why);
    void keychain_written(const QString &key, Keychain_outcome outcome, const QString &why);
    void keychain_removed(const QString &key, Keychain_outcome outcome, const QString &why);

    void read_file(const QString &key);
    void write_file(const QString &key, const QString &password);
    // Takes key out of the file; the why when the file could not be read or written.
    std::optional<QString> remove_from_file(const QString &key);

    Where where;
    Login_file file;
    Keychain_store *keychain = nullptr;
    // What a write waits to put into the file should the secret store not answer.
    QMap<QString, QString> pending_writes;
};
