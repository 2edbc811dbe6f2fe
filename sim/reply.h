// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

// What a unit sends back for one request. An ordinary answer is one write of
// one terminated line; an SD transfer is several writes that go out paced.
struct Reply
{
    QByteArrayList writes;
    bool paced = false;

    static Reply nothing() { return {}; }
    static Reply single(const QByteArray &bytes) { return {{bytes}, false}; }
    static Reply transfer(const QByteArrayList &writes) { return {writes, true}; }
};
