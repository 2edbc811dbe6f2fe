#pragma once

#include "reply_assembler.h"
#include "stream_splitter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QIODevice;
class QSerialPort;
class QTcpSocket;

// Request/reply layer of the wire protocol to one unit, used only from the device thread. It
// knows nothing about what the commands mean.
class Command : public QObject, private Sample_sink
{
public:
    using Reply_line = ::Reply_line;

    Command(QTcpSocket *socket, QSerialPort *serial, const int *reply_timeout, bool is_tcp,
        QObject *parent = nullptr);

    // One request line, one reply line; returns a Reply_class value.
    int send(const QString &text);
    // An exchange while the unit streams (or may stream) sample lines. When stream_running, the
    // bytes already waiting belong to the stream; otherwise they are stale and discarded. Sample
    // lines before the reply are split into the stream lists, the text after it stays in
    // stream_buffer. The whole wait is bounded by one reply_timeout.
    int send_amid_stream(const QString &text, bool stream_running, Reply_line wanted);
    // A transfer of many chunks ended by the unit's ACK line (SD listing, file read); true when
    // it ended so. chunks then holds the received data without the ACK line.
    bool send_listing(const QString &text);
    // Splits the sample lines waiting on the transport into the stream lists, without waiting;
    // true when the lists hold lines to file.
    bool read_stream();
    void clear_stream();

    // A request the unit would read as more than one line is never sent.
    static bool is_single_line(const QString &text);

    // An unterminated stream line longer than this is garbage and dropped.
    static constexpr int stream_line_limit = Stream_splitter::line_limit;

    // Longest SD transfer accepted; a unit that sends more is treated as broken.
    qint64 listing_size_limit = 256 * 1024 * 1024;

    QString reply;
    // Received stream text not yet split into lines: the start of a line cut by a read.
    Stream_splitter stream_splitter;
    QList<QString> chunks;
    // The stream lists hold the parsed numbers of each sample line, in arrival order.
    QVector<double> stream_current;
    QVector<double> stream_adc;
    QVector<double> stream_ext;
    QVector<double> stream_head;
    QVector<double> stream_counter;
    // Status byte of the last sample line.
    quint32 stream_status = 0;
    quint32 stream_layout = 0;
    QTcpSocket *socket;
    QSerialPort *serial;
    bool is_tcp;
    int reply_timeout;

private:
    QIODevice *device() const;
    bool transport_open() const;
    void discard_waiting_input();
    void write_request(const QString &text);
    // Moves what is waiting on the transport into the splitter, filing sample lines as it goes;
    // stops reading once an expected reply has arrived.
    void take_into_stream_buffer();
    void split_stream();
    void file(const Sample_line &line) override;
};
