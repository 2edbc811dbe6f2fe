// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;
class Unit_session;

// The control channel: orders read from standard input, one a line, that make
// one unit misbehave now. Each order is answered on standard output with
// "ok <order>" or "error <reason>"; "stats" with one line per unit.
//
//   <unit> late <ms> [count]    the next count replies (0: all) come ms late
//   <unit> dup-ack [ms]         the next ACK is sent again ms later
//   <unit> ack                  an unsolicited ACK line
//   <unit> ack-beside before|after  the next data reply in one write with an ACK line
//   <unit> garbage              NUL bytes, bytes 0x80-0xFF and text that is no sample
//   <unit> overlong             1 MiB of text without a line end
//   <unit> silence <ms>         no output and no answers for ms
//   <unit> cut <ms>             for ms, every write cut in two at a byte chosen anew
//   <unit> cut-at <n>           from now on every write cut after n bytes (0: no more)
//   <unit> high-reply           the next data reply carries the bytes 0x80-0xFF
//   <unit> restart-counter      the sample counter starts again at 1
//   <unit> refuse-settings on|off  NAK to every request but a query (one ending in "?")
//   <unit> close | reset        hang up (TCP close or reset; a pseudo-terminal is renewed)
//   stats                       "stats <unit> sent <sample lines> last <counter>" per unit
class Fault_control : public QObject
{
    Q_OBJECT

public:
    using Session_lookup = std::function<Unit_session *(int unit)>;
    Fault_control(int units, Session_lookup sessions, QObject *parent = nullptr);
    ~Fault_control() override;

    void start();
    // One order; returns the answer line without its line end.
    QByteArray execute(const QByteArray &order);

private:
    void read_orders();

    int units;
    Session_lookup sessions;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray pending;
};
