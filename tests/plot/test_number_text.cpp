// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/number_text.h"

#include <QBuffer>
#include <QLocale>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using Format = char *(*)(double, char *);

QString text_of(Format format, double value)
{
    char out[Number_text::most_chars];
    return QString::fromLatin1(out, int(format(value, out) - out));
}

// Doubles of every kind: any bit pattern, decimal fractions of all sizes (whose sixth digit is
// often a tie), times of our era in steps of 10 us, and binary fractions.
QVector<double> sample_values()
{
    std::mt19937_64 random(7);
    QVector<double> values {0.0, -0.0, 1.0, -1.0, 0.5, 1e-5, 1e-4, 123456.5, 1234565.0, 1e15, 1e16,
        1e21, 1e22, 1e-300, 5e-324, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 1700000000.0, 1700000000.25, 253402300799.0};
    for (int i = 0; i < 400000; ++i) {
        const quint64 bits = random();
        double value = 0;
        switch (i % 4) {
        case 0:
            std::memcpy(&value, &bits, sizeof value);
            break;
        case 1:
            value = double(qint64(bits % 2000001) - 1000000)
                * std::pow(10.0, int(random() % 44) - 22);
            break;
        case 2:
            value = 1700000000.0 + double(bits % 100000000) * 1e-5;
            break;
        default:
            value = std::ldexp(double(bits >> 11), int(random() % 200) - 150);
        }
        values << value;
    }
    return values;
}

} // namespace

// The export files' numbers are written without Qt's formatting, and must not differ from it
// by a byte.
class Test_number_text : public QObject
{
    Q_OBJECT

private slots:
    void same_bytes_as_qt();
    void block_writer_keeps_every_byte();
};

void Test_number_text::same_bytes_as_qt()
{
    int checked = 0;
    for (const double value : sample_values()) {
        const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
        const QString written = text_of(Number_text::shortest, value);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // Qt 6 writes whichever of the exponent and the fixed form is shorter (1e-04); Qt 5,
        // whose bytes the files keep with either, chooses as printf's %g does (0.0001). Where
        // they differ: the same number in the other form.
        if (written != shortest) {
            QVERIFY2(written.contains('e') != shortest.contains('e'), qPrintable(written));
            QCOMPARE(written.toDouble(), shortest.toDouble());
        }
#else
        QCOMPARE(written, shortest);
#endif
        QCOMPARE(text_of(Number_text::six_digits, value), QString::number(value, 'g', 6));
        char out[Number_text::most_chars];
        const double magnitude = std::fabs(value);
        if (!std::isfinite(value) || value == 0 || (magnitude >= 1e-6 && magnitude <= 1e15))
            QCOMPARE(text_of(Number_text::shortest_fixed, value),
                QString::number(value, 'f', QLocale::FloatingPointShortest));
        else
            QVERIFY(!Number_text::shortest_fixed(value, out));
        // What the shortest text says is the same double.
        if (std::isfinite(value))
            QCOMPARE(shortest.toDouble(), value);
        ++checked;
    }
    QVERIFY(checked > 400000);
}

void Test_number_text::block_writer_keeps_every_byte()
{
    QByteArray written;
    QBuffer device(&written);
    QVERIFY(device.open(QIODevice::WriteOnly));
    Block_writer writer(device);
    QByteArray expected;
    for (int i = 0; i < 300000; ++i) {
        const QByteArray line = QByteArray::number(i) + '\n';
        writer.append(line);
        expected += line;
        QVERIFY(writer.pass());
    }
    QVERIFY(writer.flush());
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(Test_number_text)
#include "test_number_text.moc"
