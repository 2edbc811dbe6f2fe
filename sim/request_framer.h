// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QVector>

// Cuts the bytes a client sends into requests: each ends at "\r"; a "\n"
// before or after it is no part of the request. A line that grows past the
// limit without an end is cut there and the rest thrown away up to its end,
// so a client cannot make the unit hold unbounded input.
// The greeting: a request made of blanks only.
bool is_greeting(const QByteArray &request);

class Request_framer
{
public:
    struct Request
    {
        QByteArray text;
        bool overlong = false;
    };

    explicit Request_framer(int max_length = 4096);

    QVector<Request> feed(const QByteArray &bytes);
    void reset();

private:
    int max_length;
    QByteArray pending;
    bool overlong = false;
};
