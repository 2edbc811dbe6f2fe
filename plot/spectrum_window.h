// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/spectrum.h"

#include <QFutureWatcher>
#include <QVector>
#include <QWidget>

class QCPItemStraightLine;
class QComboBox;
class QCustomPlot;
class QLabel;
class QPushButton;

// What a spectrum is taken of: one trace's readings in a range, evenly spaced.
struct Spectrum_readings
{
    QVector<double> values;
    // Their times, for the rate when the unit's is not known or does not fit them.
    QVector<double> keys;
    // The unit's sampling frequency, 0 when not known.
    double unit_hz = 0.0;
    // How many readings the range held: more than values when it was cut.
    qint64 in_range = 0;

    // The unit's rate where the readings' times agree with it, else the rate of their times.
    double sampling_hz() const;
};

// A window of its own with the amplitude spectrum of one trace's readings: a choice of window
// function, a cursor that a click puts on the nearest frequency bin and that the arrow keys
// move, and saving as CSV or as an image. The transform runs on a worker thread; the window
// stays usable meanwhile, and closing it leaves the worker's result to nobody.
class Spectrum_window : public QWidget
{
    Q_OBJECT

public:
    // range_text says where the readings came from.
    Spectrum_window(const QString &trace_name, const QString &range_text,
        Spectrum_readings readings, QWidget *parent = nullptr);

    // Empty until the first transform has come back.
    const Spectrum &spectrum() const { return current; }
    // From a change of window function until its spectrum is shown.
    bool computing() const { return computing_; }
    double sampling_hz() const { return rate_hz; }
    QLabel *description_label() const { return what; }
    void set_window(Spectrum::Window window);
    void set_cursor_bin(int bin);
    int cursor_bin() const { return cursor; }
    QLabel *cursor_label() const { return readout; }
    QCustomPlot *plot() const { return spectrum_plot; }
    // The spectrum as CSV text: frequency and amplitude per bin.
    QByteArray csv() const;

public slots:
    void save_csv();
    void save_image();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void spectrum_shown();

private:
    struct Result
    {
        Spectrum spectrum;
        double sampling_hz = 0.0;
    };
    static Result transform(const Spectrum_readings &readings, Spectrum::Window window);
    void compute();
    void show_result();

    QString trace;
    QString range_text;
    Spectrum_readings readings;
    // Known once the first transform has come back.
    double rate_hz = 0.0;
    Spectrum current;
    Spectrum::Window window_function = Spectrum::Window::hann;
    QFutureWatcher<Result> watcher;
    bool computing_ = false;
    QCustomPlot *spectrum_plot;
    QComboBox *windows;
    QLabel *what;
    QLabel *readout;
    QPushButton *save_data;
    QPushButton *save_picture;
    QCPItemStraightLine *cursor_line;
    int cursor = -1;
    QPoint pressed_at;
};
