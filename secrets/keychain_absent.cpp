// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets/keychain_store.h"

#include <QTimer>

// Built without a secret store library: every request finds none, answered from the event loop
// as a real store's would be.
Keychain_store::Keychain_store(QString service, QObject *parent)
    : QObject(parent), service(std::move(service))
{ }

void Keychain_store::read(const QString &key)
{
    QTimer::singleShot(0, this, [this, key] {
        emit read_done(
            key, Keychain_outcome::unavailable, {}, Keychain_store::tr("no secret store"));
    });
}

void Keychain_store::write(const QString &key, const QString &)
{
    QTimer::singleShot(0, this, [this, key] {
        emit write_done(key, Keychain_outcome::unavailable, Keychain_store::tr("no secret store"));
    });
}

void Keychain_store::remove(const QString &key)
{
    QTimer::singleShot(0, this, [this, key] {
        emit remove_done(key, Keychain_outcome::unavailable, Keychain_store::tr("no secret store"));
    });
}
