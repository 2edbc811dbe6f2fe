// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/scripted_peer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Lives in the peer's thread; every member is touched only there.
class Peer_worker : public QObject
{
public:
    // Runs in the creating thread, before the move to the peer's thread. Only the timer exists by
    // then; server and notifier are made later, from calls that already run over there.
    Peer_worker(Scripted_peer *owner, Scripted_peer::Script script)
        : owner(owner), script(std::move(script)), pacer(new QTimer(this))
    {
        // Single-shot, because send_due_pieces() arms it anew for each piece that has a delay.
        pacer->setSingleShot(true);
        connect(pacer, &QTimer::timeout, this, &Peer_worker::send_due_pieces);
    }

    ~Peer_worker() override { close_pty(); }

    quint16 listen_tcp(const QHostAddress &address)
    {
        server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, &Peer_worker::accept);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // serverPort() reads it back and gives 0 if listening failed.
        server->listen(address, 0);
        return server->serverPort();
    }

    QString open_pty()
    {
        // Non-blocking, so that a read with nothing waiting cannot stall the peer's event loop.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::grantpt(master);
        ::unlockpt(master);
        const QString slave_path = QString::fromLocal8Bit(::ptsname(master));
        // Holding the slave open keeps the master from reading EIO whenever the code under
        // test closes its port.
        slave_keeper = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        // A terminal's usual settings echo input, turn "\r" into "\n" and hold data back until a
        // line ends. Raw mode stops that, which take() relies on when it splits at "\r". It is set
        // before the path is handed out.
        termios raw {};
        ::tcgetattr(slave_keeper, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_keeper, TCSANOW, &raw);
        notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &Peer_worker::read_pty);
        return slave_path;
    }

    bool has_client() const { return client != nullptr; }

    void set_script(Scripted_peer::Script new_script) { script = std::move(new_script); }

    void write(const QByteArray &bytes)
    {
        // A TCP client takes precedence over the pseudo-terminal; with neither, the bytes are
        // dropped.
        if (client) {
            client->write(bytes);
            // Pushes the bytes towards the system now instead of at the next turn of the event
            // loop.
            client->flush();
        } else if (master >= 0) {
            qint64 written = 0;
            while (written < bytes.size()) {
                const ssize_t n
                    = ::write(master, bytes.constData() + written, bytes.size() - written);
                // A write may be partial: 4096 of 5000 bytes leaves 904 for the next round. When
                // the terminal is full the loop spins until the reader drains it; an error other
                // than EAGAIN or EINTR abandons the rest.
                if (n > 0)
                    written += n;
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return;
            }
        }
    }

    void queue(const Scripted_peer::Answer &answer)
    {
        outbox.append(answer);
        // While the timer runs, a delayed piece is at the head of the outbox, and new pieces must
        // wait behind it to keep their order.
        if (!pacer->isActive())
            send_due_pieces();
    }

    void go_away()
    {
        outbox.clear();
        pacer->stop();
        if (client) {
            client->disconnectFromHost();
            client = nullptr;
        }
        if (server)
            server->close();
        close_pty();
    }

private:
    void accept()
    {
        QTcpSocket *next = server->nextPendingConnection();
        // A new connection replaces the current one. The lambda below captures next, not client,
        // so a late signal from the replaced socket still reads that socket.
        if (client)
            client->deleteLater();
        client = next;
        connect(client, &QTcpSocket::readyRead, this, [this, next] { take(next->readAll()); });
    }

    void read_pty()
    {
        char bytes[4096];
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0)
            take(QByteArray(bytes, int(n)));
    }

    void take(const QByteArray &bytes)
    {
        // Requests may arrive in fragments or several at once, so the unfinished tail stays in
        // pending. From "A\r\nB\rC" come the requests "A" and "B", and "C" waits for its "\r".
        pending += bytes;
        for (int end = pending.indexOf('\r'); end >= 0; end = pending.indexOf('\r')) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            while (line.startsWith('\n'))
                line.remove(0, 1);
            // Recorded before the script runs, so a test that has seen the answer also finds the
            // request in requests().
            owner->record_request(line);
            if (script)
                queue(script(line));
        }
    }

    void send_due_pieces()
    {
        while (!outbox.isEmpty()) {
            Scripted_peer::Piece &next = outbox.first();
            // The delay is cleared once the timer is armed, so the same piece goes out when it
            // fires. With delays 0, 30 and 0, the first piece leaves at once and the other two
            // together 30 ms later.
            if (next.delay_ms > 0) {
                pacer->start(next.delay_ms);
                next.delay_ms = 0;
                return;
            }
            write(outbox.takeFirst().bytes);
        }
    }

    void close_pty()
    {
        // The notifier goes first, as it must not watch a closed descriptor. Resetting everything
        // lets go_away() and the destructor both call this.
        delete notifier;
        notifier = nullptr;
        if (master >= 0)
            ::close(master);
        if (slave_keeper >= 0)
            ::close(slave_keeper);
        master = slave_keeper = -1;
    }

    Scripted_peer *owner;
    Scripted_peer::Script script;
    QTcpServer *server = nullptr;
    QTcpSocket *client = nullptr;
    int master = -1;
    int slave_keeper = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray pending;
    QList<Scripted_peer::Piece> outbox;
    QTimer *pacer; // a child, so that it moves to the peer thread too
};

// Calling this from the peer's own thread would deadlock, since the caller blocks until that
// thread has run work. The blocking is also why callers may capture their locals by reference.
void Scripted_peer::in_peer_thread(const std::function<void()> &work)
{
#if defined(__SANITIZE_THREAD__)
    // The blocking hand-over happens inside Qt, which ThreadSanitizer does not see.
    __tsan_release(&thread);
    QMetaObject::invokeMethod(
        worker,
        [&] {
            // thread and mutex serve here only as two addresses that pair a release with an
            // acquire, one for the way in and one for the way back; the mutex is not locked.
            __tsan_acquire(&thread);
            work();
            __tsan_release(&mutex);
        },
        Qt::BlockingQueuedConnection);
    __tsan_acquire(&mutex);
#else
    QMetaObject::invokeMethod(worker, work, Qt::BlockingQueuedConnection);
#endif
}

// The worker gets no QObject parent, because an object with a parent cannot be moved to another
// thread.
Scripted_peer::Scripted_peer(Script script) : worker(new Peer_worker(this, std::move(script)))
{
    worker->moveToThread(&thread);
    thread.start();
}

Scripted_peer::~Scripted_peer()
{
    // The worker's timer, notifier and sockets must be destroyed in the thread they live in, while
    // its event loop still runs. Only then may the loop quit, and the wait keeps the QThread from
    // being destroyed while running.
    in_peer_thread([this] { delete worker; });
    thread.quit();
    thread.wait();
}

quint16 Scripted_peer::listen_tcp(const QHostAddress &address)
{
    quint16 port = 0;
    in_peer_thread([&] { port = worker->listen_tcp(address); });
    return port;
}

QString Scripted_peer::open_pty()
{
    QString path;
    in_peer_thread([&] { path = worker->open_pty(); });
    return path;
}

void Scripted_peer::set_script(Script script)
{
    in_peer_thread([&] { worker->set_script(std::move(script)); });
}

void Scripted_peer::send(const QByteArray &bytes)
{
    // Goes through the outbox, so these bytes wait behind any delayed piece of an answer still
    // under way.
    in_peer_thread([&] { worker->queue(answer(bytes)); });
}

void Scripted_peer::send_samples(int first, int last, int lines_per_write)
{
    QByteArray write;
    int in_write = 0;
    for (int n = first; n <= last; ++n) {
        write += QByteArray::number(n) + " 00 " + QByteArray::number(n) + ".5\r";
        // The last write may be short: samples 1 to 120 at 50 per write go out as 50, 50 and 20
        // lines. If first is above last, nothing is sent.
        if (++in_write == lines_per_write || n == last) {
            send(write);
            write.clear();
            in_write = 0;
        }
    }
}

void Scripted_peer::go_away()
{
    in_peer_thread([this] { worker->go_away(); });
}

bool Scripted_peer::has_client()
{
    bool accepted = false;
    in_peer_thread([&] { accepted = worker->has_client(); });
    return accepted;
}

void Scripted_peer::record_request(const QByteArray &request)
{
    // Requests are added in the peer's thread while tests read them from their own, so each access
    // takes the lock and requests() returns a copy.
    QMutexLocker lock(&mutex);
    received.append(request);
}

QList<QByteArray> Scripted_peer::requests() const
{
    QMutexLocker lock(&mutex);
    return received;
}

int Scripted_peer::request_count() const
{
    QMutexLocker lock(&mutex);
    return received.size();
}
