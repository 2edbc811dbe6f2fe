#include "command.h"

#include "dcct_data.h"
#include "listing.h"
#include "sample_line.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>

#include <sys/ioctl.h>

namespace {

// A request is at most this many reads long before it counts as never complete.
constexpr int reply_reads = 6;
// Bounds the draining of stale input from a unit that never stops talking.
constexpr int stale_drain_rounds = 64;
constexpr qint64 stream_read_piece = 256 * 1024;

int kernel_bytes_waiting(const QTcpSocket *socket)
{
    int waiting = 0;
    if (::ioctl(int(socket->socketDescriptor()), FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

QByteArray before_first_nul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

void remove_nul_bytes(QByteArray &bytes, int from)
{
    char *begin = bytes.data() + from;
    char *end = bytes.data() + bytes.size();
    char *kept = std::remove(begin, end, '\0');
    bytes.truncate(int(kept - bytes.data()));
}

void trim_reply_end(QString &text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
}

bool holds_ack_or_nak(const char *begin, const char *end)
{
    const QByteArray line = QByteArray::fromRawData(begin, int(end - begin));
    return line.contains("ACK") || line.contains("NAK");
}

} // namespace

Command::Command(
    QTcpSocket *socket, QSerialPort *serial, const int *reply_timeout, bool is_tcp, QObject *parent)
    : QObject(parent), socket(socket), serial(serial), is_tcp(is_tcp), reply_timeout(*reply_timeout)
{ }

bool Command::is_single_line(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QChar(0));
}

QIODevice *Command::device() const
{
    if (is_tcp)
        return socket;
    return serial;
}

bool Command::transport_open() const
{
    const QIODevice *transport = device();
    return transport && transport->isOpen();
}

void Command::discard_waiting_input()
{
    QIODevice *transport = device();
    transport->readAll();
    if (!is_tcp) {
        serial->clear(QSerialPort::Input);
        return;
    }
    // Bytes still in the kernel are just as stale as those Qt has buffered. Only wait when the
    // kernel holds some: a wait that runs out is reported as a socket time-out.
    for (int round = 0; round < stale_drain_rounds && kernel_bytes_waiting(socket) > 0
         && socket->waitForReadyRead(0);
         ++round)
        socket->readAll();
}

void Command::write_request(const QString &text)
{
    const QString line = text + QLatin1Char('\r');
    if (is_tcp) {
        socket->write(line.toLatin1());
        socket->flush();
    } else {
        serial->write(line.toUtf8());
        serial->flush();
    }
}

int Command::classify(const QString &complete_reply)
{
    reply = complete_reply;
    if (reply.contains(QLatin1String("ACK")))
        return Reply_class::ack;
    if (reply.contains(QLatin1String("NAK")))
        return Reply_class::nak;
    trim_reply_end(reply);
    return Reply_class::data;
}

int Command::send(const QString &text)
{
    reply.clear();
    if (!is_single_line(text) || !transport_open())
        return Reply_class::none;
    discard_waiting_input();
    stream_buffer.clear();
    write_request(text);

    QString received;
    bool complete = false;
    for (int read = 0; read < reply_reads && !complete; ++read) {
        // A port closed under us (the unit went away) would otherwise sit out the time-out.
        const bool bytes_arrived = transport_open() && device()->waitForReadyRead(reply_timeout);
        if (bytes_arrived)
            received += QString::fromLatin1(before_first_nul(device()->readAll()));
        complete = received.count(QLatin1Char('\r')) == 1;
        if (!bytes_arrived)
            break;
    }
    if (!complete) {
        reply = received;
        return Reply_class::none;
    }
    return classify(received);
}

int Command::send_amid_stream(const QString &text, bool stream_running, Reply_line wanted)
{
    reply.clear();
    if (!is_single_line(text) || !transport_open())
        return Reply_class::none;
    if (stream_running) {
        take_into_stream_buffer();
        split_stream(nullptr, nullptr);
    } else {
        discard_waiting_input();
        stream_buffer.clear();
    }
    write_request(text);

    QByteArray reply_line;
    QElapsedTimer waited;
    waited.start();
    // The lines waiting before the request went out are filed already: the answer is in what
    // follows.
    while (!split_stream(&wanted, &reply_line)) {
        const qint64 left = reply_timeout - waited.elapsed();
        if (left <= 0 || !transport_open() || !device()->waitForReadyRead(int(left)))
            return Reply_class::none;
        take_into_stream_buffer();
    }
    return classify(QString::fromLatin1(reply_line));
}

bool Command::send_listing(const QString &text)
{
    chunks.clear();
    reply.clear();
    if (!is_single_line(text) || !transport_open())
        return false;
    discard_waiting_input();
    stream_buffer.clear();
    write_request(text);

    // The last bytes received, enough to recognise the ACK line across a chunk boundary.
    constexpr int tail_size = 16;
    QByteArray tail;
    qint64 total = 0; // as received, NUL bytes included: a unit sending only those is bounded too
    qint64 kept = 0;
    for (;;) {
        if (!transport_open() || !device()->waitForReadyRead(reply_timeout)) {
            chunks.clear();
            return false;
        }
        QByteArray bytes = device()->readAll();
        total += bytes.size();
        if (total > listing_size_limit) {
            chunks.clear();
            return false;
        }
        // A NUL inside a file must not cost the rest of the chunk (or the ACK behind it).
        remove_nul_bytes(bytes, 0);
        if (bytes.isEmpty())
            continue;
        chunks.append(QString::fromLatin1(bytes));
        kept += bytes.size();
        const bool tail_is_whole = kept <= tail_size;
        tail = bytes.size() >= tail_size ? bytes.right(tail_size) : (tail + bytes).right(tail_size);
        int terminator = acknowledgement_line_length(tail, tail_is_whole);
        if (terminator == 0)
            continue;
        while (terminator > 0 && !chunks.isEmpty()) {
            QString &last = chunks.last();
            const int cut = std::min(terminator, int(last.size()));
            last.chop(cut);
            terminator -= cut;
            if (last.isEmpty())
                chunks.removeLast();
        }
        return true;
    }
}

void Command::take_into_stream_buffer()
{
    QIODevice *transport = device();
    for (qint64 waiting = transport->bytesAvailable(); waiting > 0;
         waiting = transport->bytesAvailable()) {
        const int old_size = stream_buffer.size();
        const qint64 piece = std::min(waiting, stream_read_piece);
        stream_buffer.resize(old_size + int(piece));
        const qint64 got = transport->read(stream_buffer.data() + old_size, piece);
        stream_buffer.resize(old_size + int(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
        remove_nul_bytes(stream_buffer, old_size);
        // Keep the buffer to one piece plus a partial line: split as we go.
        if (stream_buffer.size() > stream_read_piece)
            split_stream(nullptr, nullptr);
    }
}

bool Command::split_stream(const Reply_line *wanted, QByteArray *reply_line)
{
    const char *const begin = stream_buffer.constData();
    const char *const end = begin + stream_buffer.size();
    const char *line_begin = begin;
    bool answered = false;
    Sample_line sample;
    while (line_begin != end) {
        const void *found = std::memchr(line_begin, '\r', end - line_begin);
        if (!found)
            break;
        const char *line_end = static_cast<const char *>(found);
        if (parse_sample_line(line_begin, line_end, stream_layout, sample)) {
            file_sample(sample);
        } else if (wanted) {
            const char *text_begin = line_begin;
            const char *text_end = line_end;
            trim_line(text_begin, text_end);
            const bool answers = *wanted == Reply_line::any
                ? text_begin != text_end
                : holds_ack_or_nak(text_begin, text_end);
            if (answers) {
                *reply_line = QByteArray(text_begin, int(line_end - text_begin) + 1);
                line_begin = line_end + 1;
                answered = true;
                break;
            }
        }
        line_begin = line_end + 1;
    }
    stream_buffer.remove(0, int(line_begin - begin));
    if (stream_buffer.size() > stream_line_limit && !stream_buffer.contains('\r'))
        stream_buffer.clear();
    return answered;
}

void Command::file_sample(const Sample_line &line)
{
    stream_counter.append(line.counter);
    stream_status = line.status;
    stream_current.append(line.current);
    if (stream_layout > 7)
        return;
    if (stream_layout & Channel::head)
        stream_head.append(line.head);
    if (stream_layout & Channel::ext)
        stream_ext.append(line.ext);
    if (stream_layout & Channel::adc)
        stream_adc.append(line.adc);
}

bool Command::read_stream()
{
    if (transport_open()) {
        take_into_stream_buffer();
        split_stream(nullptr, nullptr);
    }
    return !stream_counter.isEmpty();
}

void Command::clear_stream()
{
    stream_counter.clear();
    stream_current.clear();
    stream_head.clear();
    stream_ext.clear();
    stream_adc.clear();
    chunks.clear();
}
