// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/spectrum.h"

#include <QVector>
#include <QWidget>

class QCPItemStraightLine;
class QComboBox;
class QCustomPlot;
class QLabel;

// A window of its own with the amplitude spectrum of one trace's readings: a choice of window
// function, a cursor that a click puts on the nearest frequency bin and that the arrow keys
// move, and saving as CSV or as an image.
class Spectrum_window : public QWidget
{
    Q_OBJECT

public:
    // readings evenly spaced at sampling_hz; what is written says where they came from.
    Spectrum_window(const QString &trace_name, const QString &range_text, QVector<double> readings,
        double sampling_hz, QWidget *parent = nullptr);

    const Spectrum &spectrum() const { return current; }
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

private:
    void compute();

    QString trace;
    QVector<double> readings;
    double sampling_hz;
    Spectrum current;
    Spectrum::Window window_function = Spectrum::Window::hann;
    QCustomPlot *spectrum_plot;
    QComboBox *windows;
    QLabel *readout;
    QCPItemStraightLine *cursor_line;
    int cursor = -1;
    QPoint pressed_at;
};
