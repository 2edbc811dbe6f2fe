// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class QCPAbstractLegendItem;
class QCPGraph;
class QCPLegend;
class QCustomPlot;
class QMenu;
class QMouseEvent;

// How the traces in the legend look: each trace name keeps a colour of its own from a palette
// that readers with a colour vision deficiency can tell apart (a unit's current and its
// temperatures get different ones), kept across starts; clicking an entry's box hides or shows
// its trace. Applied before every replot, whoever put the trace into the legend.
class Trace_look : public QObject
{
    Q_OBJECT

public:
    explicit Trace_look(QCustomPlot *plot);

    static const QList<QColor> &palette();
    QColor colour_of(const QString &trace) const { return colours.value(trace); }
    void set_colour(const QString &trace, const QColor &colour);
    bool hidden(const QString &trace) const { return hidden_names.contains(trace); }
    void set_hidden(const QString &trace, bool hidden);
    QStringList hidden_traces() const;
    void set_hidden_traces(const QStringList &traces);
    // Asks the operator for the trace's colour.
    void choose_colour(QCPGraph *graph);
    // The legend menu's entries for the trace whose entry is at pos, if any.
    void add_legend_actions(QMenu *menu, const QPoint &pos);

private:
    void apply();
    void legend_clicked(QCPLegend *legend, QCPAbstractLegendItem *item, QMouseEvent *event);
    QColor next_colour() const;

    QCustomPlot *plot;
    QMap<QString, QColor> colours;
    QSet<QString> hidden_names;
};
