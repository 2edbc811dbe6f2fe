// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/measure_tools.h"
#include "plot/spectrum.h"
#include "plot/spectrum_window.h"
#include "plot/summary_graph.h"
#include "plot/time_cursors.h"
#include "tests/plot/save_dialog_answerer.h"
#include "tests/support/event_waits.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

// The spectrum of a range: a known sine with harmonics, as mains ripple on a transformer's
// reading, gives its peaks at their frequencies and heights.
class TestSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void peaks_at_the_harmonics_data();
    void peaks_at_the_harmonics();
    void opened_from_the_plot_between_the_cursors();
};

namespace {
struct Tone
{
    double hz;
    double amplitude;
};

QVector<double> ripple(int n, double sampling_hz, double offset, const QList<Tone> &tones)
{
    QVector<double> readings(n);
    for (int i = 0; i < n; ++i) {
        double value = offset;
        for (const Tone &tone : tones)
            value
                += tone.amplitude * std::sin(2.0 * M_PI * tone.hz * double(i) / sampling_hz + 0.3);
        readings[i] = value;
    }
    return readings;
}

// The bins that stand above both neighbours and above a floor, strongest first; the offset's
// own lobe, within a few hertz of zero, is not a peak.
QList<int> peaks(const Spectrum &spectrum, double floor)
{
    QList<int> found;
    const QVector<double> &a = spectrum.amplitudes();
    for (int k = spectrum.bin_nearest(10.0); k + 1 < a.size(); ++k)
        if (a[k] > floor && a[k] > a[k - 1] && a[k] >= a[k + 1])
            found.append(k);
    std::sort(found.begin(), found.end(), [&a](int x, int y) { return a[x] > a[y]; });
    return found;
}

const QList<Tone> mains {{50.0, 1.0}, {100.0, 0.2}, {150.0, 0.05}, {250.0, 0.01}};
} // namespace

void TestSpectrum::peaks_at_the_harmonics_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("tolerance"); // of a peak's height, relative
    // 10 kHz: 20000 samples hold whole cycles of every tone, which then fall on bins; 19973 do
    // not, and only the flat top window keeps the heights.
    // clang-format off
    QTest::newRow("Hann, tones on bins")      << 20000 << int(Spectrum::Window::hann)        << 1e-9;
    QTest::newRow("rectangular, on bins")     << 20000 << int(Spectrum::Window::rectangular) << 1e-9;
    QTest::newRow("flat top, on bins")        << 20000 << int(Spectrum::Window::flat_top)    << 1e-9;
    QTest::newRow("flat top, between bins")   << 19973 << int(Spectrum::Window::flat_top)    << 2e-3;
    QTest::newRow("Hann, between bins")       << 19973 << int(Spectrum::Window::hann)        << 0.16;
    // clang-format on
}

void TestSpectrum::peaks_at_the_harmonics()
{
    QFETCH(int, samples);
    QFETCH(int, window);
    QFETCH(double, tolerance);
    constexpr double fs = 10'000.0;
    const Spectrum spectrum
        = Spectrum::of(ripple(samples, fs, 120.0, mains), fs, Spectrum::Window(window));
    QCOMPARE(spectrum.amplitudes().size(), samples / 2 + 1);
    QCOMPARE(spectrum.bin_hz(), fs / samples);
    // The offset at 0 Hz.
    QVERIFY(std::abs(spectrum.amplitudes()[0] - 120.0) < 120.0 * 2e-3);
    const QList<int> found = peaks(spectrum, 0.005);
    QVERIFY2(found.size() >= mains.size(), qPrintable(QString::number(found.size())));
    for (int t = 0; t < mains.size(); ++t) {
        const double hz = spectrum.frequencies()[found[t]];
        QVERIFY2(std::abs(hz - mains[t].hz) <= spectrum.bin_hz(),
            qPrintable(QString("peak %1 at %2 Hz").arg(t).arg(hz)));
        const double height = spectrum.amplitudes()[found[t]];
        QVERIFY2(std::abs(height - mains[t].amplitude) <= tolerance * mains[t].amplitude,
            qPrintable(QString("%1 Hz: %2 for %3")
                           .arg(hz)
                           .arg(height, 0, 'g', 12)
                           .arg(mains[t].amplitude)));
    }
}

void TestSpectrum::opened_from_the_plot_between_the_cursors()
{
    constexpr double fs = 10'000.0;
    constexpr double t0 = 1'700'000'000.0;
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *plot = new QCustomPlot(&window);
    layout->addWidget(plot);
    plot->legend->setVisible(true);
    auto *graph = new Summary_graph(plot->xAxis, plot->yAxis);
    graph->setName("K1");
    // Two seconds of ripple, then a second of a different tone that the cursors leave out.
    QVector<double> values
        = ripple(20000, fs, 120.0, mains) + ripple(10000, fs, 120.0, {{700.0, 3.0}});
    QVector<double> keys(values.size());
    for (int i = 0; i < keys.size(); ++i)
        keys[i] = t0 + double(i) / fs;
    graph->append(keys.constData(), values.constData(), values.size());
    plot->xAxis->setRange(t0, t0 + 3.0);
    Measure_tools tools(plot, &window);
    window.resize(1200, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
    tools.cursors_action()->trigger();
    tools.cursors()->set_position(Time_cursors::a, keys[0]);
    tools.cursors()->set_position(Time_cursors::b, keys[19999]);
    tools.spectrum_action()->trigger();
    QPointer<Spectrum_window> spectrum_window = window.findChild<Spectrum_window *>();
    QVERIFY(spectrum_window);
    QVERIFY(QTest::qWaitForWindowExposed(spectrum_window, Event_wait::ms));
    const Spectrum &spectrum = spectrum_window->spectrum();
    QCOMPARE(spectrum.amplitudes().size(), 20000 / 2 + 1);
    // The unit's rate, from the samples' times.
    QVERIFY(std::abs(spectrum.bin_hz() - 0.5) < 1e-6);
    QCOMPARE(peaks(spectrum, 0.005).first(), spectrum.bin_nearest(50.0));
    QVERIFY(spectrum.amplitudes()[spectrum.bin_nearest(700.0)] < 1e-3);

    // Its own cursor: a click reads the nearest bin, the arrow keys step through them.
    QCustomPlot *spectrum_plot = spectrum_window->plot();
    spectrum_plot->xAxis->setRange(0, 300);
    spectrum_plot->replot();
    const int x = int(std::lround(spectrum_plot->xAxis->coordToPixel(100.0)));
    QTest::mouseClick(spectrum_plot, Qt::LeftButton, Qt::NoModifier,
        QPoint(x, spectrum_plot->axisRect()->center().y()));
    QCOMPARE(
        spectrum_window->cursor_bin(), spectrum.bin_nearest(spectrum_plot->xAxis->pixelToCoord(x)));
    QVERIFY(std::abs(spectrum.frequencies()[spectrum_window->cursor_bin()] - 100.0) < 1.0);
    spectrum_window->set_cursor_bin(spectrum.bin_nearest(100.0));
    const QStringList reading = spectrum_window->cursor_label()->text().split(' ');
    // The rate comes from times to a fraction of a microsecond: the bin lies within a millihertz.
    QVERIFY2(std::abs(reading[0].toDouble() - 100.0) < 1e-3, qPrintable(reading.join(' ')));
    QCOMPARE(reading[1], QString("Hz:"));
    QVERIFY(std::abs(reading[2].toDouble() - 0.2) < 1e-6);
    QTest::keyClick(spectrum_plot, Qt::Key_Right);
    QCOMPARE(spectrum_window->cursor_bin(), spectrum.bin_nearest(100.5));

    // A trace with an outage inside the range: the rate is still the unit's.
    auto *with_outage = new Summary_graph(plot->xAxis, plot->yAxis);
    with_outage->setName("K2");
    QVector<double> outage_keys(4000), outage_values(4000, 1.0);
    for (int i = 0; i < outage_keys.size(); ++i)
        outage_keys[i] = t0 + double(i) / fs + (i >= 2000 ? 0.25 : 0.0);
    with_outage->append(outage_keys.constData(), outage_values.constData(), outage_keys.size());
    with_outage->setSelection(QCPDataSelection(QCPDataRange(0, 1)));
    tools.spectrum_action()->trigger();
    Spectrum_window *of_outage = nullptr;
    for (Spectrum_window *w : window.findChildren<Spectrum_window *>())
        if (w->windowTitle().contains("K2"))
            of_outage = w;
    QVERIFY(of_outage);
    // Within what the times of its stretches' ends, rounded at a time since the epoch, allow.
    const double rate = of_outage->spectrum().bin_hz() * 4000;
    const double ulp = std::nextafter(t0, 2 * t0) - t0;
    QVERIFY2(std::abs(rate - fs) <= fs * 4 * ulp / 0.2, qPrintable(QString::number(rate, 'g', 12)));
    of_outage->close();

    QTemporaryDir folder;
    const QString path = folder.filePath("spectrum.csv");
    {
        Save_dialog_answerer answerer(path);
        spectrum_window->save_csv();
        QVERIFY(answerer.boxes.isEmpty());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.first().trimmed(), QByteArray("frequency_hz,amplitude"));
    QCOMPARE(lines.size(), 20000 / 2 + 1 + 2);
    const QList<QByteArray> at_50 = lines[1 + spectrum.bin_nearest(50.0)].trimmed().split(',');
    QCOMPARE(at_50[0].toDouble(), spectrum.frequencies()[spectrum.bin_nearest(50.0)]);
    QCOMPARE(at_50[1].toDouble(), spectrum.amplitudes()[spectrum.bin_nearest(50.0)]);

    const QString image = folder.filePath("spectrum.png");
    {
        Save_dialog_answerer answerer(image);
        spectrum_window->save_image();
        QVERIFY(answerer.boxes.isEmpty());
    }
    QVERIFY(!QImage(image).isNull());
    spectrum_window->close();
}

QTEST_MAIN(TestSpectrum)
#include "test_spectrum.moc"
