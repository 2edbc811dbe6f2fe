// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "secrets/login_store.h"
#include "tests/support/event_waits.h"

#include <QSignalSpy>
#include <QtTest>

// The login store's answers, waited for as a caller would.
namespace login_answers {

struct Read
{
    bool found = false;
    QString password;
    QString why;
};

inline Read read(Login_store &store, const QString &key)
{
    QSignalSpy done(&store, &Login_store::read_finished);
    store.read(key);
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, Event_wait::ms);
    }();
    if (done.count() != 1)
        return {false, {}, QStringLiteral("no answer")};
    const QList<QVariant> answer = done.first();
    if (answer.at(0).toString() != key)
        return {false, {}, QStringLiteral("answer for another key")};
    return {answer.at(1).toBool(), answer.at(2).toString(), answer.at(3).toString()};
}

// The why, empty when written.
inline QString write(Login_store &store, const QString &key, const QString &password)
{
    QSignalSpy done(&store, &Login_store::write_finished);
    store.write(key, password);
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, Event_wait::ms);
    }();
    if (done.count() != 1)
        return QStringLiteral("no answer");
    return done.first().at(1).toBool() ? QString() : done.first().at(2).toString();
}

} // namespace login_answers
