// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/reply.h"

#include <QHash>
#include <QVector>
#include <functional>

// The requests a unit understands and how it answers them. Keywords match
// whatever their case; the argument of a setter keeps its own.
class Command_table
{
public:
    using Query = std::function<Reply()>;
    using Setter = std::function<Reply(const QByteArray &argument)>;
    using Check = std::function<bool(const QByteArray &argument)>;

    explicit Command_table(const QByteArray &line_end);
    Q_DISABLE_COPY_MOVE(Command_table)

    // request and prefix in lower case.
    void add_query(const QByteArray &request, Query query);
    void add_setter(const QByteArray &prefix, Setter setter);
    // A setter that answers ACK when apply takes the value and NAK when it refuses it.
    void add_setting(const QByteArray &prefix, Check apply);

    // The reply to a request (blanks around it ignored); NAK for one it does not know.
    Reply dispatch(const QByteArray &request) const;

    Reply ack() const { return data("ACK"); }
    Reply nak() const { return data("NAK"); }
    Reply data(const QByteArray &text) const { return Reply::single(text + line_end); }
    Reply on_off(bool on) const { return data(on ? "ON" : "OFF"); }
    Reply number(double value) const; // six significant digits, as %.6g
    Reply fixed(double value) const; // six decimals

private:
    QByteArray line_end;
    QHash<QByteArray, Query> queries;
    QVector<QPair<QByteArray, Setter>> setters;
};
