// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/link/scripted_peer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

// Canned answers per request line for a scripted peer, changeable while the peer runs.
class Fake_unit
{
public:
    Fake_unit() : state(std::make_shared<State>())
    {
        // Requests match byte for byte, case included, so "STATUS:?" and "status:?" each need an
        // entry.
        answer(" ", "KORVEX\r");
        answer("PRINT:OFF", "ACK\r");
        answer("STATUS:?", "2000000\r");
        answer("status:?", "2000000\r");
        answer("ver:?", "ver:2.1.0\r");
        answer("korvex:name:?", "Bench 1\r");
        answer("dcct:sn:?", "Head A\r");
        answer("dcct:des:?", "Head A (first)\r");
        answer("freq:?", "10\r");
        answer("acqt:?", "00\r");
        answer("err:?", "0\r");
    }

    void answer(const QByteArray &request, const QByteArray &reply)
    {
        answer(request, Scripted_peer::answer(reply));
    }

    // A second answer for the same request replaces the first, so a test can override the
    // constructor's defaults, even between two requests of a running peer.
    void answer(const QByteArray &request, const Scripted_peer::Answer &reply)
    {
        QMutexLocker lock(&state->mutex);
        state->answers.insert(request, reply);
    }

    // Requests without a canned answer get this one; an empty answer is silence.
    void otherwise(const QByteArray &reply)
    {
        QMutexLocker lock(&state->mutex);
        state->fallback = reply.isEmpty() ? Scripted_peer::Answer {} : Scripted_peer::answer(reply);
    }

    // The returned function shares ownership of the state and does not hold this object: later
    // changes reach it, and it stays valid after the Fake_unit is destroyed.
    Scripted_peer::Script script() const
    {
        // Naming the member in the lambda would capture this instead, hence the local copy.
        std::shared_ptr<State> shared = state;
        return [shared](const QByteArray &request) {
            QMutexLocker lock(&shared->mutex);
            return shared->answers.value(request, shared->fallback);
        };
    }

private:
    // The mutex guards both the table and the fallback; hold it for every access once a script is
    // handed out.
    struct State
    {
        QMutex mutex;
        QHash<QByteArray, Scripted_peer::Answer> answers;
        Scripted_peer::Answer fallback = Scripted_peer::answer("ACK\r");
    };
    std::shared_ptr<State> state;
};
