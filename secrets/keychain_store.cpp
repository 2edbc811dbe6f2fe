// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets/keychain_store.h"

#include <QTimer>
#include <QtGlobal>

// Each Qt has a build of its own, in a folder of its name.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <qt6keychain/keychain.h>
#else
#include <qt5keychain/keychain.h>
#endif

#include <memory>

namespace {
Keychain_outcome outcome_of(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return Keychain_outcome::done;
    case QKeychain::EntryNotFound:
        return Keychain_outcome::missing;
    case QKeychain::AccessDeniedByUser:
        return Keychain_outcome::refused;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return Keychain_outcome::unavailable;
}

// Starts job and calls answer once: with the job's outcome, or unavailable when the store has
// not answered in time (a secret service that was asked to start and never does). The job
// belongs to the store, so one that never finishes goes with it.
template<typename Answer>
void ask(Keychain_store *store, QKeychain::Job *job, Answer answer)
{
    auto answered = std::make_shared<bool>(false);
    job->setAutoDelete(true);
    // The store, never the plain settings file.
    job->setInsecureFallback(false);
    QObject::connect(
        job, &QKeychain::Job::finished, store, [answered, answer](QKeychain::Job *done) {
            if (*answered)
                return;
            *answered = true;
            answer(done, outcome_of(*done), done->errorString());
        });
    QTimer::singleShot(Keychain_store::answer_limit_ms, store, [answered, answer] {
        if (*answered)
            return;
        *answered = true;
        answer(nullptr, Keychain_outcome::unavailable,
            Keychain_store::tr("the secret store did not answer"));
    });
    job->start();
}
} // namespace

Keychain_store::Keychain_store(QString service, QObject *parent)
    : QObject(parent), service(std::move(service))
{ }

void Keychain_store::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(service, this);
    job->setKey(key);
    ask(this, job, [this, key](QKeychain::Job *done, Keychain_outcome outcome, const QString &why) {
        const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done);
        emit read_done(key, outcome,
            read && outcome == Keychain_outcome::done ? read->textData() : QString(), why);
    });
}

void Keychain_store::write(const QString &key, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(service, this);
    job->setKey(key);
    job->setTextData(password);
    ask(this, job, [this, key](QKeychain::Job *, Keychain_outcome outcome, const QString &why) {
        emit write_done(key, outcome, why);
    });
}

void Keychain_store::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(service, this);
    job->setKey(key);
    ask(this, job, [this, key](QKeychain::Job *, Keychain_outcome outcome, const QString &why) {
        emit remove_done(key, outcome, why);
    });
}
