// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/trace_look.h"

#include "settings/viewer_settings.h"

#include <qcustomplot.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QMenu>

#include <limits>

namespace {
QString tr_window(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QCPPlottableLegendItem *entry_at(const QCustomPlot *plot, const QPoint &pos)
{
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        auto *entry = qobject_cast<QCPPlottableLegendItem *>(plot->legend->item(i));
        if (entry && entry->realVisibility() && entry->outerRect().contains(pos))
            return entry;
    }
    return nullptr;
}
} // namespace

Trace_look::Trace_look(QCustomPlot *plot) : QObject(plot), plot(plot)
{
    const QMap<QString, QString> stored = Viewer_settings().trace_colours();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QColor colour(it.value());
        if (colour.isValid())
            colours.insert(it.key(), colour);
    }
    connect(plot, &QCustomPlot::beforeReplot, this, &Trace_look::apply);
    connect(plot, &QCustomPlot::legendClick, this, &Trace_look::legend_clicked);
}

const QList<QColor> &Trace_look::palette()
{
    // Okabe and Ito's palette for colour-blind readers, less its black and yellow, which vanish
    // on a dark or a light background.
    static const QList<QColor> colours {QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00),
        QColor(0x00, 0x9E, 0x73), QColor(0xCC, 0x79, 0xA7), QColor(0xE6, 0x9F, 0x00),
        QColor(0x56, 0xB4, 0xE9)};
    return colours;
}

QColor Trace_look::next_colour() const
{
    // The colour the traces in the legend use least, the palette's order breaking ties: a
    // unit's four traces all differ, and a new unit does not repeat a colour in view.
    QMap<QRgb, int> used;
    for (int i = 0; i < plot->graphCount(); ++i) {
        const QCPGraph *graph = plot->graph(i);
        if (plot->legend->hasItemWithPlottable(graph) && colours.contains(graph->name()))
            ++used[colours.value(graph->name()).rgb()];
    }
    QColor best = palette().first();
    int fewest = std::numeric_limits<int>::max();
    for (const QColor &colour : palette()) {
        const int count = used.value(colour.rgb());
        if (count < fewest) {
            fewest = count;
            best = colour;
        }
    }
    return best;
}

void Trace_look::apply()
{
    bool assigned = false;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        QCPPlottableLegendItem *entry = plot->legend->itemWithPlottable(graph);
        if (!entry || graph->name().isEmpty())
            continue;
        if (!colours.contains(graph->name())) {
            colours.insert(graph->name(), next_colour());
            assigned = true;
        }
        const QColor colour = colours.value(graph->name());
        if (graph->pen().color() != colour) {
            QPen pen = graph->pen();
            pen.setColor(colour);
            graph->setPen(pen);
        }
        const bool shown = !hidden_names.contains(graph->name());
        if (graph->visible() != shown)
            graph->setVisible(shown);
        // A hidden trace's entry stays, greyed, to be clicked again.
        const QColor text = shown ? plot->legend->textColor()
                                  : plot->palette().color(QPalette::Disabled, QPalette::Text);
        if (entry->textColor() != text)
            entry->setTextColor(text);
    }
    if (assigned) {
        QMap<QString, QString> stored;
        for (auto it = colours.cbegin(); it != colours.cend(); ++it)
            stored.insert(it.key(), it.value().name());
        Viewer_settings().set_trace_colours(stored);
    }
}

void Trace_look::set_colour(const QString &trace, const QColor &colour)
{
    if (!colour.isValid())
        return;
    colours.insert(trace, colour);
    QMap<QString, QString> stored = Viewer_settings().trace_colours();
    stored.insert(trace, colour.name());
    Viewer_settings().set_trace_colours(stored);
    plot->replot();
}

void Trace_look::set_hidden(const QString &trace, bool hidden)
{
    if (hidden)
        hidden_names.insert(trace);
    else
        hidden_names.remove(trace);
    plot->replot();
}

QStringList Trace_look::hidden_traces() const
{
    QStringList names = hidden_names.values();
    names.sort();
    return names;
}

void Trace_look::set_hidden_traces(const QStringList &traces)
{
    hidden_names = QSet<QString>(traces.begin(), traces.end());
    plot->replot();
}

void Trace_look::legend_clicked(QCPLegend *legend, QCPAbstractLegendItem *item, QMouseEvent *event)
{
    auto *entry = qobject_cast<QCPPlottableLegendItem *>(item);
    if (!entry || !event || event->button() != Qt::LeftButton)
        return;
    // The box is the icon and the padding up to the name.
    const QRect inner = entry->rect();
    const int box_right = inner.left() + legend->iconSize().width() + legend->iconTextPadding();
    if (event->pos().x() < inner.left() || event->pos().x() > box_right)
        return;
    const QString name = entry->plottable()->name();
    set_hidden(name, !hidden_names.contains(name));
}

void Trace_look::choose_colour(QCPGraph *graph)
{
    const QColor chosen = QColorDialog::getColor(colours.value(graph->name(), graph->pen().color()),
        plot->window(), tr_window("Trace Colour"));
    if (chosen.isValid())
        set_colour(graph->name(), chosen);
}

void Trace_look::add_legend_actions(QMenu *menu, const QPoint &pos)
{
    QCPPlottableLegendItem *entry = entry_at(plot, pos);
    auto *graph = entry ? qobject_cast<QCPGraph *>(entry->plottable()) : nullptr;
    if (!graph)
        return;
    menu->addSeparator();
    menu->addAction(tr_window("Trace Colour..."), this, [this, graph = QPointer<QCPGraph>(graph)] {
        if (graph)
            choose_colour(graph);
    });
    const bool is_hidden = hidden_names.contains(graph->name());
    menu->addAction(is_hidden ? tr_window("Show Trace") : tr_window("Hide Trace"), this,
        [this, name = graph->name(), is_hidden] { set_hidden(name, !is_hidden); });
}
