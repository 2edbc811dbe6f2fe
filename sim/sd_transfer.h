#pragma once

#include <QByteArrayList>

// Cuts SD listings and file contents into the writes a unit sends: names one
// line per write, file content in chunks of a few KB, and the final
// acknowledgement either in a write of its own or glued to the last data, as
// both occur on the real unit.
class Sd_transfer
{
public:
    explicit Sd_transfer(const QByteArray &reply_line_end);

    QByteArrayList listing(const QByteArrayList &names, bool ack_with_last);
    QByteArrayList file(const QByteArray &content, bool ack_with_last);

private:
    QByteArrayList finished(QByteArrayList writes, bool ack_with_last) const;

    QByteArray ack_line;
    unsigned chunk_round = 0;
};
