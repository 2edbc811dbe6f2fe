// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// What the desktop's secret store made of a request.
enum class Keychain_outcome {
    done, // read: found
    missing, // read: the store answered and holds nothing under the key
    refused, // the store answered no (the operator denied it)
    unavailable // no secret store answered, or not in time
};

// The desktop's secret store, asked asynchronously; every request is answered by exactly one
// signal, at the latest after answer_limit_ms. Built without a secret store library it answers
// every request as unavailable.
class Keychain_store : public QObject
{
    Q_OBJECT

public:
    static constexpr int answer_limit_ms = 10000;

    explicit Keychain_store(QString service, QObject *parent = nullptr);

    void read(const QString &key);
    void write(const QString &key, const QString &password);
    void remove(const QString &key);

signals:
    void read_done(
        const QString &key, Keychain_outcome outcome, const QString &password, const QString &why);
    void write_done(const QString &key, Keychain_outcome outcome, const QString &why);
    void remove_done(const QString &key, Keychain_outcome outcome, const QString &why);

private:
    QString service;
};
