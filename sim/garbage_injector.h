// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Salts a batch of sample lines with NUL bytes and lines of non-numeric text,
// always between two whole sample lines and each ended like a line, so every
// sample line stays intact, its counter runs on without a gap, and a receiver
// can prove it lost none.
class Garbage_injector
{
public:
    explicit Garbage_injector(const QByteArray &line_end);

    QByteArray inject(const QByteArray &batch);

private:
    QByteArray next_garbage();

    QByteArray line_end;
    int lines_until_garbage = 7;
    unsigned round = 0;
};
