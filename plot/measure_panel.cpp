// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/measure_panel.h"

#include "files/file_writing.h"
#include "plot/range_statistics.h"
#include "plot/time_cursors.h"
#include "settings/save_folder.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString tr_window(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Local time of day to the microsecond: samples at 100 kHz lie 10 µs apart.
QString time_of_day(double key)
{
    if (!std::isfinite(key))
        return {};
    const double seconds = std::floor(key);
    const int micro = qBound(0, int(std::lround((key - seconds) * 1e6)), 999999);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(QStringLiteral("hh:mm:ss"))
        + QStringLiteral(".%1").arg(micro, 6, 10, QLatin1Char('0'));
}

QString shown(double value)
{
    return std::isfinite(value) ? QLocale::c().toString(value, 'g', 10) : QStringLiteral("-");
}

QString exact(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QTableWidget *make_table(const QStringList &header, QWidget *parent)
{
    auto *table = new QTableWidget(0, header.size(), parent);
    table->setHorizontalHeaderLabels(header);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Fitted to the contents when the traces change, not at every refresh: a column that grew
    // with a value would lay out the panel, and the plot beside it, at every replot.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    return table;
}

void set_row(QTableWidget *table, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            const Qt::Alignment alignment = column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                        : Qt::AlignRight | Qt::AlignVCenter;
            item->setData(Qt::TextAlignmentRole, int(alignment));
            table->setItem(row, column, item);
        }
        if (item->text() != cells[column])
            item->setText(cells[column]);
    }
}

// Sets the rows' cells; a new set of traces fits the columns again.
void set_rows(QTableWidget *table, const QList<QStringList> &rows)
{
    bool names_changed = table->rowCount() != rows.size();
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QTableWidgetItem *name = table->item(row, 0);
        names_changed = names_changed || !name || name->text() != rows[row].value(0);
        set_row(table, row, rows[row]);
    }
    if (names_changed)
        table->resizeColumnsToContents();
}

QString csv_field(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

} // namespace

Measure_panel::Measure_panel(QCustomPlot *plot, Time_cursors *cursors, QWidget *parent)
    : QWidget(parent), plot(plot), cursors(cursors)
{
    setObjectName(QStringLiteral("measure_panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    interval = new QLabel(this);
    interval->setTextFormat(Qt::PlainText);
    interval->setTextInteractionFlags(Qt::TextSelectableByMouse);
    interval->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(interval);
    cursor_readout
        = make_table({tr_window("Trace"), tr_window("A (nearest sample)"), tr_window("Time A"),
                         tr_window("B (nearest sample)"), tr_window("Time B"), tr_window("B - A")},
            this);
    cursor_readout->setObjectName(QStringLiteral("cursor_readout"));
    layout->addWidget(cursor_readout);
    statistics_title = new QLabel(this);
    statistics_title->setTextFormat(Qt::PlainText);
    statistics_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(statistics_title);
    statistics
        = make_table({tr_window("Trace"), tr_window("Count"), tr_window("Mean"), tr_window("RMS"),
                         tr_window("Std dev"), tr_window("Min"), tr_window("Time of min"),
                         tr_window("Max"), tr_window("Time of max"), tr_window("Peak-to-peak")},
            this);
    statistics->setObjectName(QStringLiteral("range_statistics"));
    layout->addWidget(statistics, 1);
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(tr_window("Copy"), this);
    auto *save = new QPushButton(tr_window("Save CSV..."), this);
    copy->setObjectName(QStringLiteral("copy_statistics"));
    save->setObjectName(QStringLiteral("save_statistics"));
    connect(copy, &QPushButton::clicked, this, &Measure_panel::copy_statistics);
    connect(save, &QPushButton::clicked, this, &Measure_panel::save_statistics);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cursors, &Time_cursors::moved, this, &Measure_panel::refresh);
    // Appended readings and a moved view change what is measured; both end in a replot.
    connect(plot, &QCustomPlot::afterReplot, this, &Measure_panel::refresh);
}

void Measure_panel::refresh()
{
    if (!isVisible())
        return;
    refresh_cursors();
    refresh_statistics();
}

void Measure_panel::refresh_cursors()
{
    const bool on = cursors->shown();
    interval->setVisible(on);
    cursor_readout->setVisible(on);
    if (!on)
        return;
    const double key_a = cursors->position(Time_cursors::a);
    const double key_b = cursors->position(Time_cursors::b);
    const double dt = key_b - key_a;
    interval->setText(tr_window("\u0394t = %1 s    1/\u0394t = %2 Hz")
                          .arg(shown(dt), dt != 0.0 ? shown(1.0 / dt) : QStringLiteral("-")));
    const QList<QCPGraph *> traces = measured_traces(plot);
    QList<QStringList> rows;
    for (int row = 0; row < traces.size(); ++row) {
        const Nearest_sample at_a = nearest_sample(traces[row], key_a);
        const Nearest_sample at_b = nearest_sample(traces[row], key_b);
        rows.append({traces[row]->name(), at_a.found ? shown(at_a.value) : QString(),
            at_a.found ? time_of_day(at_a.key) : QString(),
            at_b.found ? shown(at_b.value) : QString(),
            at_b.found ? time_of_day(at_b.key) : QString(),
            at_a.found && at_b.found ? shown(at_b.value - at_a.value) : QString()});
    }
    set_rows(cursor_readout, rows);
}

void Measure_panel::refresh_statistics()
{
    double from = plot->xAxis->range().lower;
    double to = plot->xAxis->range().upper;
    if (cursors->shown()) {
        from = qMin(cursors->position(Time_cursors::a), cursors->position(Time_cursors::b));
        to = qMax(cursors->position(Time_cursors::a), cursors->position(Time_cursors::b));
        statistics_title->setText(tr_window("Between the cursors"));
    } else {
        statistics_title->setText(tr_window("Visible time range"));
    }
    const QList<QCPGraph *> traces = measured_traces(plot);
    QList<QStringList> rows;
    exact_rows.clear();
    for (int row = 0; row < traces.size(); ++row) {
        const Range_statistics s = statistics_of(traces[row], from, to);
        const QString name = traces[row]->name();
        if (s.count == 0) {
            rows.append({name, QStringLiteral("0"), QString(), QString(), QString(), QString(),
                QString(), QString(), QString(), QString()});
            exact_rows.append({name, QStringLiteral("0")});
            continue;
        }
        rows.append({name, QString::number(s.count), shown(s.mean), shown(s.rms), shown(s.std_dev),
            shown(s.min), time_of_day(s.min_key), shown(s.max), time_of_day(s.max_key),
            shown(s.peak_to_peak())});
        exact_rows.append({name, QString::number(s.count), exact(s.mean), exact(s.rms),
            exact(s.std_dev), exact(s.min), exact(s.min_key), exact(s.max), exact(s.max_key),
            exact(s.peak_to_peak())});
    }
    set_rows(statistics, rows);
}

QList<QStringList> Measure_panel::statistics_rows() const
{
    QList<QStringList> rows {{QStringLiteral("trace"), QStringLiteral("count"),
        QStringLiteral("mean"), QStringLiteral("rms"), QStringLiteral("std_dev"),
        QStringLiteral("min"), QStringLiteral("time_of_min_s"), QStringLiteral("max"),
        QStringLiteral("time_of_max_s"), QStringLiteral("peak_to_peak")}};
    rows.append(exact_rows);
    return rows;
}

void Measure_panel::copy_statistics()
{
    // Tab-separated, as spreadsheets paste it into cells.
    QStringList lines;
    for (const QStringList &row : statistics_rows())
        lines.append(row.join(QLatin1Char('\t')));
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void Measure_panel::save_statistics()
{
    const QList<QStringList> rows = statistics_rows();
    const QString path = QFileDialog::getSaveFileName(window(), tr_window("Save Statistics"),
        Save_folder::start_path(QStringLiteral("statistics.csv")),
        tr_window("CSV File (*.csv);; All (*.*)"));
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    QByteArray text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &field : row)
            fields.append(csv_field(field));
        text += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    const Write_result result = write_file_safely(path, QIODevice::WriteOnly,
        [&text](QIODevice &device) { return device.write(text) == text.size(); });
    if (!result.ok)
        QMessageBox::critical(window(), tr_window("Error"),
            tr_window("The file %1 could not be written: %2")
                .arg(QDir::toNativeSeparators(path), result.error),
            QMessageBox::Ok);
}
