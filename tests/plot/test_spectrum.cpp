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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

// The spectrum of a range: a known sine with harmonics, as mains ripple on a transformer's
// reading, gives its peaks at their frequencies and heights.
class Test_spectrum : public QObject
{
    Q_OBJECT

private slots:
    void peaks_at_the_harmonics_data();
    void peaks_at_the_harmonics();
    void opened_from_the_plot_between_the_cursors();
    void long_range_computed_off_the_window_thread();
    void closed_while_computing();
    void rate_from_the_unit_when_the_times_agree_data();
    void rate_from_the_unit_when_the_times_agree();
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

void Test_spectrum::peaks_at_the_harmonics_data()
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

void Test_spectrum::peaks_at_the_harmonics()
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

void Test_spectrum::opened_from_the_plot_between_the_cursors()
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
    QTRY_VERIFY_WITH_TIMEOUT(!spectrum_window->computing(), Event_wait::ms);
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
    QTRY_VERIFY_WITH_TIMEOUT(!of_outage->computing(), Event_wait::ms);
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

namespace {
// A window with one trace of readings at fs from t0, and its measuring tools.
struct Plotted_trace
{
    Plotted_trace(const QVector<double> &values, double fs, double t0)
    {
        auto *layout = new QHBoxLayout(&window);
        plot = new QCustomPlot(&window);
        layout->addWidget(plot);
        graph = new Summary_graph(plot->xAxis, plot->yAxis);
        graph->setName("K1");
        QVector<double> keys(values.size());
        for (int i = 0; i < keys.size(); ++i)
            keys[i] = t0 + double(i) / fs;
        graph->append(keys.constData(), values.constData(), values.size());
        plot->xAxis->setRange(t0, keys.last());
        tools = std::make_unique<Measure_tools>(plot, &window);
        window.resize(1000, 400);
        window.show();
    }
    Spectrum_window *open_spectrum()
    {
        tools->spectrum_action()->trigger();
        return window.findChild<Spectrum_window *>();
    }

    QWidget window;
    QCustomPlot *plot;
    Summary_graph *graph;
    std::unique_ptr<Measure_tools> tools;
};
} // namespace

void Test_spectrum::long_range_computed_off_the_window_thread()
{
    // More readings than one spectrum takes: the window says how many it left out.
    constexpr double fs = 100'000.0;
    const int n = Spectrum::most_samples + 3000;
    Plotted_trace trace(ripple(n, fs, 0.0, {{50.0, 1.0}, {150.0, 0.1}}), fs, 1'700'000'000.0);
    QVERIFY(QTest::qWaitForWindowExposed(&trace.window, Event_wait::ms));
    Spectrum_window *spectrum_window = trace.open_spectrum();
    QVERIFY(spectrum_window);
    // The action came back before the transform did: the window's thread is free meanwhile,
    // and only turns of its event loop can bring the result.
    QVERIFY(spectrum_window->computing());
    QVERIFY(spectrum_window->spectrum().amplitudes().isEmpty());
    int turns = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    QSignalSpy shown(spectrum_window, &Spectrum_window::spectrum_shown);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 4 * Event_wait::ms);
    QVERIFY(!spectrum_window->computing());
    QVERIFY(turns > 0);
    const Spectrum &spectrum = spectrum_window->spectrum();
    QCOMPARE(spectrum.amplitudes().size(), Spectrum::most_samples / 2 + 1);
    QCOMPARE(peaks(spectrum, 0.005).first(), spectrum.bin_nearest(50.0));
    QVERIFY(std::abs(spectrum.amplitudes()[spectrum.bin_nearest(150.0)] - 0.1) < 0.1 * 0.16);
    const QString description = spectrum_window->description_label()->text();
    QVERIFY2(description.contains(
                 QString("the first %1 of %2 samples").arg(Spectrum::most_samples).arg(n)),
        qPrintable(description));

    // Another window function is computed off the thread too; the newest choice is shown.
    spectrum_window->set_window(Spectrum::Window::rectangular);
    QVERIFY(spectrum_window->computing());
    spectrum_window->set_window(Spectrum::Window::flat_top);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 2, 4 * Event_wait::ms);
    QTest::qWait(50); // a result for the window function left behind would show now
    QCOMPARE(shown.count(), 2);
    QVERIFY(std::abs(spectrum_window->spectrum().amplitudes()[spectrum.bin_nearest(150.0)] - 0.1)
        < 0.1 * 2e-3);
    spectrum_window->close();
}

void Test_spectrum::closed_while_computing()
{
    constexpr double fs = 100'000.0;
    Plotted_trace trace(ripple(1 << 21, fs, 0.0, {{50.0, 1.0}}), fs, 1'700'000'000.0);
    QVERIFY(QTest::qWaitForWindowExposed(&trace.window, Event_wait::ms));
    QPointer<Spectrum_window> first = trace.open_spectrum();
    QVERIFY(first && first->computing());
    first->close();
    QTRY_VERIFY_WITH_TIMEOUT(!first, Event_wait::ms);
    // The worker's result goes to nobody; a second window meanwhile gets its own.
    QPointer<Spectrum_window> second = trace.open_spectrum();
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(!second->computing(), 4 * Event_wait::ms);
    QCOMPARE(peaks(second->spectrum(), 0.005).first(), second->spectrum().bin_nearest(50.0));
    second->close();
    QThreadPool::globalInstance()->waitForDone();
}

void Test_spectrum::rate_from_the_unit_when_the_times_agree_data()
{
    QTest::addColumn<double>("unit_hz");
    QTest::addColumn<double>("expected_hz");
    // The times step 1/10 kHz. A unit's rate that fits them is taken as it stands; one that
    // does not belongs to another acquisition, and the times tell.
    // clang-format off
    QTest::newRow("unknown")           << 0.0       << 10'000.0;
    QTest::newRow("the unit's")        << 10'000.0  << 10'000.0;
    QTest::newRow("within a per cent") << 10'050.0  << 10'050.0;
    QTest::newRow("another rate")      << 100'000.0 << 10'000.0;
    // clang-format on
}

void Test_spectrum::rate_from_the_unit_when_the_times_agree()
{
    QFETCH(double, unit_hz);
    QFETCH(double, expected_hz);
    Plotted_trace trace(ripple(20000, 10'000.0, 0.0, mains), 10'000.0, 1'700'000'000.0);
    trace.graph->set_sampling_hz(unit_hz);
    QVERIFY(QTest::qWaitForWindowExposed(&trace.window, Event_wait::ms));
    Spectrum_window *spectrum_window = trace.open_spectrum();
    QVERIFY(spectrum_window);
    QTRY_VERIFY_WITH_TIMEOUT(!spectrum_window->computing(), Event_wait::ms);
    // Times since the epoch carry their rounding: the rate from them lies within a millionth.
    QVERIFY2(std::abs(spectrum_window->sampling_hz() - expected_hz) <= expected_hz * 1e-6,
        qPrintable(QString::number(spectrum_window->sampling_hz(), 'g', 12)));
    QCOMPARE(spectrum_window->spectrum().bin_hz(), spectrum_window->sampling_hz() / 20000);
    spectrum_window->close();
}

QTEST_MAIN(Test_spectrum)
#include "test_spectrum.moc"
