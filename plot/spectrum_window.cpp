// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/spectrum_window.h"

#include "files/file_writing.h"
#include "plot/mouse_position.h"
#include "plot/plot_image_file.h"
#include "plot/plot_palette.h"
#include "settings/save_folder.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrentRun>

namespace {
QString tr_window(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

const Spectrum::Window window_functions[]
    = {Spectrum::Window::hann, Spectrum::Window::flat_top, Spectrum::Window::rectangular};

QString number(double value)
{
    return QLocale::c().toString(value, 'g', 8);
}

void report_failure(QWidget *parent, const QString &path, const QString &error)
{
    QMessageBox::critical(parent, tr_window("Error"),
        tr_window("The file %1 could not be written: %2")
            .arg(QDir::toNativeSeparators(path), error),
        QMessageBox::Ok);
}
// How far the readings' times may put their rate from the unit's before they are taken to be
// of another acquisition, at another rate.
constexpr double rate_agreement = 0.02;
} // namespace

double Spectrum_readings::sampling_hz() const
{
    const double of_times = Spectrum::sampling_hz_of_times(keys);
    if (unit_hz > 0.0 && (keys.isEmpty() || std::abs(of_times / unit_hz - 1.0) <= rate_agreement))
        return unit_hz;
    return of_times;
}

Spectrum_window::Spectrum_window(const QString &trace_name, const QString &range_text,
    Spectrum_readings readings, QWidget *parent)
    : QWidget(parent, Qt::Window), trace(trace_name), range_text(range_text),
      readings(std::move(readings))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("spectrum_window"));
    setWindowTitle(tr_window("Spectrum of %1").arg(trace_name));
    auto *layout = new QVBoxLayout(this);
    what = new QLabel(windowTitle(), this);
    what->setTextFormat(Qt::PlainText);
    layout->addWidget(what);
    spectrum_plot = new QCustomPlot(this);
    spectrum_plot->setMinimumSize(600, 300);
    spectrum_plot->setFocusPolicy(Qt::StrongFocus);
    spectrum_plot->xAxis->setLabel(tr_window("Frequency [Hz]"));
    spectrum_plot->yAxis->setLabel(tr_window("Amplitude"));
    spectrum_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    spectrum_plot->addGraph();
    spectrum_plot->graph(0)->setName(trace_name);
    cursor_line = new QCPItemStraightLine(spectrum_plot);
    cursor_line->setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    cursor_line->setVisible(false);
    new Plot_palette(spectrum_plot);
    spectrum_plot->installEventFilter(this);
    layout->addWidget(spectrum_plot, 1);
    readout = new QLabel(this);
    readout->setTextFormat(Qt::PlainText);
    readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(readout);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr_window("Window:"), this));
    windows = new QComboBox(this);
    for (Spectrum::Window function : window_functions)
        windows->addItem(Spectrum::window_name(function), int(function));
    connect(windows, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int index) { set_window(window_functions[qBound(0, index, 2)]); });
    row->addWidget(windows);
    row->addStretch();
    save_data = new QPushButton(tr_window("Save CSV..."), this);
    save_picture = new QPushButton(tr_window("Save Image..."), this);
    connect(save_data, &QPushButton::clicked, this, &Spectrum_window::save_csv);
    connect(save_picture, &QPushButton::clicked, this, &Spectrum_window::save_image);
    row->addWidget(save_data);
    row->addWidget(save_picture);
    layout->addLayout(row);
    connect(&watcher, &QFutureWatcher<Result>::finished, this, &Spectrum_window::show_result);
    compute();
}

void Spectrum_window::set_window(Spectrum::Window window)
{
    if (window_function == window)
        return;
    window_function = window;
    windows->setCurrentIndex(windows->findData(int(window)));
    compute();
}

Spectrum_window::Result Spectrum_window::transform(
    const Spectrum_readings &readings, Spectrum::Window window)
{
    Result result;
    result.sampling_hz = readings.sampling_hz();
    result.spectrum = Spectrum::of(readings.values, result.sampling_hz, window);
    return result;
}

void Spectrum_window::compute()
{
    // A transform still running for another window function is left to finish unseen: the
    // watcher now reports only this one.
    readout->setText(tr_window("Computing the spectrum..."));
    save_data->setEnabled(false);
    save_picture->setEnabled(false);
    computing_ = true;
    watcher.setFuture(QtConcurrent::run(&Spectrum_window::transform, readings, window_function));
}

void Spectrum_window::show_result()
{
    const Result result = watcher.result();
    computing_ = false;
    current = result.spectrum;
    if (rate_hz == 0.0) {
        // The rate is the same for every window function: the times need not be read again.
        rate_hz = result.sampling_hz;
        readings.keys = {};
        readings.unit_hz = rate_hz;
        const int used = readings.values.size();
        what->setText(!(rate_hz > 0.0)
                ? tr_window("The range holds too few samples of %1 for a spectrum.").arg(trace)
                : readings.in_range > used
                ? tr_window("%1, the first %2 of %3 samples at %4 Hz, %5")
                      .arg(trace)
                      .arg(used)
                      .arg(readings.in_range)
                      .arg(number(rate_hz), range_text)
                : tr_window("%1, %2 samples at %3 Hz, %4")
                      .arg(trace)
                      .arg(used)
                      .arg(number(rate_hz), range_text));
    }
    spectrum_plot->graph(0)->setData(current.frequencies(), current.amplitudes(), true);
    spectrum_plot->rescaleAxes();
    save_data->setEnabled(true);
    save_picture->setEnabled(true);
    set_cursor_bin(cursor >= 0 ? qMin(cursor, current.amplitudes().size() - 1) : -1);
    emit spectrum_shown();
}

void Spectrum_window::set_cursor_bin(int bin)
{
    cursor = bin < current.amplitudes().size() ? bin : -1;
    cursor_line->setVisible(cursor >= 0);
    if (cursor < 0) {
        readout->setText(tr_window("Click the spectrum to read it (nearest bin; bins %1 Hz apart)")
                             .arg(number(current.bin_hz())));
    } else {
        const double hz = current.frequencies()[cursor];
        cursor_line->point1->setCoords(hz, 0.0);
        cursor_line->point2->setCoords(hz, 1.0);
        readout->setText(
            tr_window("%1 Hz: %2 (bins %3 Hz apart)")
                .arg(number(hz), number(current.amplitudes()[cursor]), number(current.bin_hz())));
    }
    spectrum_plot->replot();
}

bool Spectrum_window::eventFilter(QObject *watched, QEvent *event)
{
    // A click puts the cursor; a press that moves before its release drags the axes.
    if (watched == spectrum_plot && event->type() == QEvent::MouseButtonPress)
        pressed_at = static_cast<QMouseEvent *>(event)->pos();
    if (watched == spectrum_plot && event->type() == QEvent::MouseButtonRelease
        && !current.amplitudes().isEmpty()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && (mouse->pos() - pressed_at).manhattanLength() < QApplication::startDragDistance())
            set_cursor_bin(
                current.bin_nearest(spectrum_plot->xAxis->pixelToCoord(mouse_position(mouse).x())));
    }
    if (watched == spectrum_plot && event->type() == QEvent::KeyPress && cursor >= 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            set_cursor_bin(qBound(
                0, cursor + (key == Qt::Key_Left ? -1 : 1), current.amplitudes().size() - 1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QByteArray Spectrum_window::csv() const
{
    QByteArray text = "frequency_hz,amplitude\r\n";
    for (int k = 0; k < current.amplitudes().size(); ++k)
        text += QByteArray::number(current.frequencies()[k], 'g', 17) + ','
            + QByteArray::number(current.amplitudes()[k], 'g', 17) + "\r\n";
    return text;
}

void Spectrum_window::save_csv()
{
    const QString path = QFileDialog::getSaveFileName(this, tr_window("Save Spectrum"),
        Save_folder::start_path(file_name_from(trace) + QStringLiteral("-spectrum.csv")),
        tr_window("CSV File (*.csv);; All (*.*)"));
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    const QByteArray text = csv();
    const Write_result result = write_file_safely(path, QIODevice::WriteOnly,
        [&text](QIODevice &device) { return device.write(text) == text.size(); });
    if (!result.ok && !result.cancelled)
        report_failure(this, path, result.error);
}

void Spectrum_window::save_image()
{
    const QString png_filter = tr_window("PNG Image (*.png)");
    QString chosen_filter;
    QString path = QFileDialog::getSaveFileName(this, tr_window("Save Image"),
        Save_folder::start_path(file_name_from(trace) + QStringLiteral("-spectrum.png")),
        png_filter + QStringLiteral(";;") + tr_window("PDF File (*.pdf)"), &chosen_filter);
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    if (Plot_image_file::type_of(path) == Plot_image_file::Type::unknown)
        path += chosen_filter == png_filter ? QStringLiteral(".png") : QStringLiteral(".pdf");
    const Write_result result
        = Plot_image_file::write(Plot_image_file::picture_of(spectrum_plot), path);
    if (!result.ok && !result.cancelled)
        report_failure(this, path, result.error);
}
