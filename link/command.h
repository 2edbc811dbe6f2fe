#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QIODevice;
class QSerialPort;
class QTcpSocket;
struct Sample_line;

// Outcome of one exchange with the unit.
namespace Reply_class {
constexpr int none = 0; // no complete reply (time-out, several lines, request refused)
constexpr int ack = 1;
constexpr int nak = 2;
constexpr int data = 3;
} // namespace Reply_class

// Request/reply layer of the wire protocol to one unit, used only from the device thread. It
// knows nothing about what the commands mean.
class Command : public QObject
{
public:
    // Which line of the incoming text answers a request sent while the unit streams.
    enum class Reply_line {
        any, // the first line that is not a sample line
        acknowledgement // the first line holding ACK or NAK; other non-sample lines are garbage
    };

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
    static constexpr int stream_line_limit = 64 * 1024;

    // Longest SD transfer accepted; a unit that sends more is treated as broken.
    qint64 listing_size_limit = 256 * 1024 * 1024;

    QString reply;
    // Received stream bytes not yet split into lines: the start of a line cut by a read.
    QByteArray stream_buffer;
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
    // Appends what is waiting on the transport to stream_buffer, without NUL bytes.
    void take_into_stream_buffer();
    // Splits complete lines off stream_buffer, filing sample lines. With a wanted reply, stops
    // at the first line that answers and returns it (with its "\r") in reply_line.
    bool split_stream(const Reply_line *wanted, QByteArray *reply_line);
    void file_sample(const Sample_line &line);
    int classify(const QString &complete_reply);
};
