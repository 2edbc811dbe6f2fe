// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

class Peer_worker;

// A stand-in unit for the tests, on a thread of its own so that it answers while the code under
// test blocks in a wait. It serves a real loopback TCP server or a real pseudo-terminal, splits
// what it receives into request lines and answers each line with the pieces its script returns.
class Scripted_peer : public QObject
{
    Q_OBJECT

public:
    struct Piece
    {
        int delay_ms; // after the previous piece of the same answer
        QByteArray bytes;
    };
    using Answer = QList<Piece>;
    using Script = std::function<Answer(const QByteArray &request)>;

    explicit Scripted_peer(Script script = {});
    ~Scripted_peer() override;

    // Listens on address, port 0; returns the port.
    quint16 listen_tcp(const QHostAddress &address);
    // Opens a pseudo-terminal; returns the path of its slave side.
    QString open_pty();
    // Replaces the script; takes effect for the next request.
    void set_script(Script script);
    // Sends bytes unasked, now.
    void send(const QByteArray &bytes);
    // Sends sample lines "<n> 00 <n>.5" for n = first .. last, in writes of lines_per_write.
    void send_samples(int first, int last, int lines_per_write = 50);
    // Drops the TCP client or closes the pseudo-terminal: the unit goes away.
    void go_away();

    // A TCP client has been accepted (bytes sent unasked reach it from then on).
    bool has_client();
    QList<QByteArray> requests() const;
    int request_count() const;

    // A one-piece answer.
    static Answer answer(const QByteArray &bytes) { return {{0, bytes}}; }

private:
    friend class Peer_worker;
    void record_request(const QByteArray &request);
    // Runs work in the peer's thread and waits for it.
    void in_peer_thread(const std::function<void()> &work);

    QThread thread;
    Peer_worker *worker;
    mutable QMutex mutex;
    QList<QByteArray> received;
};
