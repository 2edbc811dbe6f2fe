// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a long recording: writes a recording of 20 M samples (time, counter, current, three
// temperatures, status) with the HDF5 library, then prints the time a plain H5Dread of each
// dataset the viewer shows takes (the floor: what any program reading the file into arrays
// pays), the time the reader alone takes, and the time the real main window takes from "Open
// Recording..." to the traces in the plot, with the longest stall of its event loop meanwhile,
// and the window's time as a multiple of the floor's. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/open-recording [--samples N]

#include "app/main_window.h"
#include "plot/recording_opener.h"
#include "plot/summary_graph.h"
#include "record/recording_reader.h"
#include "tests/record/recording_files.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <qcustomplot.h>

#include <hdf5.h>

#include <cstdio>
#include <vector>

namespace {

// One H5Dread per dataset into an array of its own, as a script reading the file would.
double plain_read_seconds(const QString &path, const QStringList &datasets, double *checksum)
{
    QElapsedTimer clock;
    clock.start();
    const hid_t file = H5Fopen(QFile::encodeName(path).constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0)
        return -1;
    std::vector<std::vector<double>> arrays;
    for (const QString &name : datasets) {
        const hid_t dataset = H5Dopen2(file, name.toUtf8().constData(), H5P_DEFAULT);
        const hid_t space = H5Dget_space(dataset);
        hsize_t length = 0;
        H5Sget_simple_extent_dims(space, &length, nullptr);
        arrays.emplace_back(length);
        H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, arrays.back().data());
        H5Sclose(space);
        H5Dclose(dataset);
    }
    H5Fclose(file);
    const double seconds = clock.nsecsElapsed() / 1e9;
    for (const auto &array : arrays)
        *checksum += array.empty() ? 0.0 : array.back();
    return seconds;
}

// The same read by h5py, when Debian's python3-h5py is there; negative otherwise.
double h5py_read_seconds(const QString &path, const QStringList &datasets)
{
    const QString script = QStringLiteral("import sys, time, h5py\n"
                                          "start = time.perf_counter()\n"
                                          "with h5py.File(sys.argv[1], 'r') as f:\n"
                                          "    arrays = [f[name][:] for name in sys.argv[2:]]\n"
                                          "print(time.perf_counter() - start)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList {QStringLiteral("-c"), script, path} + datasets);
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return -1;
    bool number = false;
    const double seconds = python.readAllStandardOutput().trimmed().toDouble(&number);
    return number ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption samples_option(
        "samples", "Samples in the recording (default 20000000).", "count", "20000000");
    const QCommandLineOption current_only_option(
        "current-only", "Write only time and current, no temperatures.");
    options.addOptions({samples_option, current_only_option});
    options.process(app);

    // Settings of a throw-away profile, so that the operator's are left alone.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
        .setValue(QStringLiteral("automaticUpdatesEnabled"), false);

    Recording_files::Spec spec;
    spec.samples = options.value(samples_option).toInt();
    if (options.isSet(current_only_option))
        spec.datasets = QStringList {"time", "counter", "current", "status"};
    const QString path = dir.filePath("long.h5");
    QElapsedTimer clock;
    clock.start();
    if (Recording_files::write(path, spec) != 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("recording: %d samples, %d datasets, %.0f MB, written in %.2f s\n", spec.samples,
        int(spec.datasets.size()), QFileInfo(path).size() / 1e6, clock.elapsed() / 1000.0);

    QStringList shown {"time"};
    for (const QString &name : Recording_reader::value_datasets())
        if (spec.datasets.contains(name))
            shown << name;
    double checksum = 0;
    const double floor_seconds = plain_read_seconds(path, shown, &checksum);
    std::printf("plain H5Dread of %s: %.2f s (checksum %g)\n", qPrintable(shown.join(", ")),
        floor_seconds, checksum);
    const double h5py_seconds = h5py_read_seconds(path, shown);
    if (h5py_seconds > 0)
        std::printf("h5py read of the same: %.2f s\n", h5py_seconds);
    else
        std::printf("h5py read: not available\n");

    clock.restart();
    const Recording_reader::Result read = Recording_reader(path).read();
    if (!read.ok) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(read.error));
        return 1;
    }
    std::printf("reader alone, into arrays: %.2f s\n", clock.elapsed() / 1000.0);

    // The reader's own share of a load: its blocks, handed to a sink that keeps nothing.
    clock.restart();
    {
        Recording_reader blocks(path);
        double sum = 0;
        if (blocks.open().ok)
            blocks.read_blocks(
                0,
                [&](const Recording_block &block) {
                    sum += block.time_count > 0 ? block.time[block.time_count - 1] : 0.0;
                },
                nullptr);
        std::printf(
            "reader alone, blocks only: %.2f s (checksum %g)\n", clock.elapsed() / 1000.0, sum);
    }

    MainWindow window;
    window.show();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    // The event loop's longest gap between two ticks of a 10 ms timer while the file loads.
    QElapsedTimer since_tick;
    qint64 longest_stall = 0;
    QTimer ticker;
    ticker.setInterval(10);
    int progress_shown_at = -1; // per cent of the load done when the dialog was first seen
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_stall = qMax(longest_stall, since_tick.restart());
        const auto *dialog = window.findChild<QProgressDialog *>();
        if (progress_shown_at < 0 && dialog && dialog->isVisible())
            progress_shown_at = dialog->value() / 10;
    });
    auto &opener = const_cast<Recording_opener &>(window.recording_opener());
    QEventLoop loading;
    QObject::connect(&opener, &Recording_opener::load_finished, &loading, &QEventLoop::quit);
    clock.restart();
    since_tick.start();
    ticker.start();
    opener.open_files({path});
    loading.exec();
    ticker.stop();
    // The hand-over to the plot ends the load: the gap up to here counts too.
    longest_stall = qMax(longest_stall, since_tick.elapsed());
    const qint64 loaded = clock.elapsed();

    QCustomPlot *plot = window.findChild<QCustomPlot *>("customPlot");
    clock.restart();
    plot->replot();
    const qint64 first_replot = clock.elapsed();
    int points = 0;
    for (const auto *graph : opener.traces().all())
        points += graph->dataCount();
    std::printf("window: %d traces, %d points, in the plot after %.2f s; longest event-loop "
                "stall %lld ms; first replot of the whole recording %lld ms\n",
        int(opener.traces().all().size()), points, loaded / 1000.0,
        static_cast<long long>(longest_stall), static_cast<long long>(first_replot));
    std::printf("window / plain H5Dread: %.2fx", loaded / 1000.0 / floor_seconds);
    if (h5py_seconds > 0)
        std::printf("; window / h5py: %.2fx", loaded / 1000.0 / h5py_seconds);
    std::printf("\n");
    if (progress_shown_at >= 0)
        std::printf("progress dialog shown from %d %% of the load on\n", progress_shown_at);
    else
        std::printf("progress dialog never shown\n");
    return 0;
}
