// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

class QCustomPlot;
class QLabel;
class QTableWidget;
class Time_cursors;

// The readout beside the plot: for each measured trace the sample nearest each time cursor, the
// difference between them, and the statistics of the range between the cursors (or of the
// visible time range when the cursors are off). The statistics table copies to the clipboard
// and saves as CSV.
class Measure_panel : public QWidget
{
    Q_OBJECT

public:
    Measure_panel(QCustomPlot *plot, Time_cursors *cursors, QWidget *parent = nullptr);

    // Reads the traces again; cheap, so it follows every replot.
    void refresh();
    QTableWidget *cursor_table() const { return cursor_readout; }
    QTableWidget *statistics_table() const { return statistics; }
    QLabel *interval_label() const { return interval; }
    // The statistics as rows of text, the header first; numbers in full, times as seconds
    // since the epoch, so that they read back exactly.
    QList<QStringList> statistics_rows() const;

public slots:
    void copy_statistics();
    void save_statistics();

private:
    void refresh_cursors();
    void refresh_statistics();

    QCustomPlot *plot;
    Time_cursors *cursors;
    QLabel *interval;
    QTableWidget *cursor_readout;
    QLabel *statistics_title;
    QTableWidget *statistics;
    QList<QStringList> exact_rows;
};
