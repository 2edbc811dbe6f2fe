// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets/login_store.h"

#include "settings/viewer_settings.h"

#include <QFileInfo>
#include <QTimer>

namespace {
const QString service_name = QStringLiteral("KORVEX Viewer broker logins");
} // namespace

Login_store::Login_store(QObject *parent)
    : Login_store(Where::secret_store_or_file, default_folder(), parent)
{ }

Login_store::Login_store(Where where, const QString &file_folder, QObject *parent)
    : QObject(parent), where(where), file(file_folder)
{
    if (where == Where::secret_store_or_file) {
        keychain = new Keychain_store(service_name, this);
        connect(keychain, &Keychain_store::read_done, this, &Login_store::keychain_read);
        connect(keychain, &Keychain_store::write_done, this, &Login_store::keychain_written);
        connect(keychain, &Keychain_store::remove_done, this, &Login_store::keychain_removed);
    }
}

QString Login_store::key_of(const QString &username, const QString &host, int port)
{
    return username + QLatin1Char('@') + host + QLatin1Char(':') + QString::number(port);
}

QString Login_store::default_folder()
{
    return QFileInfo(Viewer_settings().file_name()).absolutePath()
        + QStringLiteral("/KORVEX Viewer logins");
}

void Login_store::read(const QString &key)
{
    if (keychain)
        keychain->read(key);
    else
        QTimer::singleShot(0, this, [this, key] { read_file(key); });
}

void Login_store::write(const QString &key, const QString &password)
{
    if (keychain) {
        pending_writes.insert(key, password);
        keychain->write(key, password);
    } else {
        QTimer::singleShot(0, this, [this, key, password] { write_file(key, password); });
    }
}

void Login_store::remove(const QString &key)
{
    if (keychain) {
        keychain->remove(key);
        return;
    }
    QTimer::singleShot(0, this, [this, key] {
        const std::optional<QString> why = remove_from_file(key);
        emit remove_finished(key, !why, why.value_or(QString()));
    });
}

void Login_store::keychain_read(
    const QString &key, Keychain_outcome outcome, const QString &password, const QString &why)
{
    switch (outcome) {
    case Keychain_outcome::done:
        emit read_finished(key, true, password, {});
        return;
    case Keychain_outcome::refused:
        emit read_finished(key, false, {}, why);
        return;
    case Keychain_outcome::missing:
    case Keychain_outcome::unavailable:
        // Kept in the file while no secret store answered, perhaps.
        read_file(key);
        return;
    }
}

void Login_store::keychain_written(const QString &key, Keychain_outcome outcome, const QString &why)
{
    const QString password = pending_writes.take(key);
    switch (outcome) {
    case Keychain_outcome::done:
        // A copy the file held from before is no longer the one in use.
        remove_from_file(key);
        emit write_finished(key, true, {});
        return;
    case Keychain_outcome::refused:
        emit write_finished(key, false, why);
        return;
    case Keychain_outcome::missing:
    case Keychain_outcome::unavailable:
        write_file(key, password);
        return;
    }
}

void Login_store::keychain_removed(const QString &key, Keychain_outcome outcome, const QString &why)
{
    const std::optional<QString> file_why = remove_from_file(key);
    if (outcome == Keychain_outcome::refused) {
        emit remove_finished(key, false, why);
        return;
    }
    emit remove_finished(key, !file_why, file_why.value_or(QString()));
}

void Login_store::read_file(const QString &key)
{
    const Login_file::Contents contents = file.read();
    if (!contents.ok) {
        emit read_finished(key, false, {}, contents.error);
        return;
    }
    const auto found = contents.passwords.constFind(key);
    if (found == contents.passwords.constEnd())
        emit read_finished(key, false, {}, {});
    else
        emit read_finished(key, true, *found, {});
}

void Login_store::write_file(const QString &key, const QString &password)
{
    // The others' passwords stay; a file that cannot be trusted is not written over either.
    Login_file::Contents contents = file.read();
    if (!contents.ok) {
        emit write_finished(key, false, contents.error);
        return;
    }
    contents.passwords.insert(key, password);
    const std::optional<QString> why = file.write(contents.passwords);
    emit write_finished(key, !why, why.value_or(QString()));
}

std::optional<QString> Login_store::remove_from_file(const QString &key)
{
    Login_file::Contents contents = file.read();
    if (!contents.ok)
        return contents.error;
    if (contents.passwords.remove(key) == 0)
        return std::nullopt;
    return file.write(contents.passwords);
}
