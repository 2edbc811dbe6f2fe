#pragma once

#include <QByteArray>

// Salts a batch of sample lines with NUL bytes and lines of non-numeric text,
// always between two whole sample lines, so the counters of the real lines
// still run without a gap and a receiver can prove it lost none.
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
