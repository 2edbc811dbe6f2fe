// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of Viewer_settings that keep the window's view and the traces' looks.
#include "settings/viewer_settings.h"

namespace {
const QString view_group = QStringLiteral("view");
const QString geometry_key = QStringLiteral("windowGeometry");
const QString table_splitter_key = QStringLiteral("tableSplitter");
const QString plot_splitter_key = QStringLiteral("plotSplitter");
const QString legend_key = QStringLiteral("legendAlignment");
const QString follows_key = QStringLiteral("currentAxisFollows");
const QString cursors_key = QStringLiteral("timeCursors");
const QString cursor_a_key = QStringLiteral("cursorA");
const QString cursor_b_key = QStringLiteral("cursorB");
const QString statistics_key = QStringLiteral("rangeStatistics");
const QString hidden_key = QStringLiteral("hiddenTraces");
const QString colours_key = QStringLiteral("traceColours");

template<typename T>
T stored(const QSettings &settings, const QString &key, T fallback)
{
    QVariant value = settings.value(key);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const bool converted = value.isValid() && value.convert(QMetaType::fromType<T>());
#else
    const bool converted = value.isValid() && value.convert(qMetaTypeId<T>());
#endif
    return converted ? value.value<T>() : fallback;
}
} // namespace

Kept_view Viewer_settings::kept_view() const
{
    Kept_view view;
    settings.beginGroup(view_group);
    view.window_geometry = settings.value(geometry_key).toByteArray();
    view.table_splitter = settings.value(table_splitter_key).toByteArray();
    view.plot_splitter = settings.value(plot_splitter_key).toByteArray();
    view.legend_alignment = stored(settings, legend_key, 0);
    view.current_axis_follows = stored(settings, follows_key, false);
    view.time_cursors = stored(settings, cursors_key, false);
    view.cursor_a = stored(settings, cursor_a_key, 0.0);
    view.cursor_b = stored(settings, cursor_b_key, 0.0);
    view.range_statistics = stored(settings, statistics_key, false);
    view.hidden_traces = settings.value(hidden_key).toStringList();
    settings.endGroup();
    return view;
}

bool Viewer_settings::set_kept_view(const Kept_view &view)
{
    settings.beginGroup(view_group);
    settings.setValue(geometry_key, view.window_geometry);
    settings.setValue(table_splitter_key, view.table_splitter);
    settings.setValue(plot_splitter_key, view.plot_splitter);
    settings.setValue(legend_key, view.legend_alignment);
    settings.setValue(follows_key, view.current_axis_follows);
    settings.setValue(cursors_key, view.time_cursors);
    settings.setValue(cursor_a_key, view.cursor_a);
    settings.setValue(cursor_b_key, view.cursor_b);
    settings.setValue(statistics_key, view.range_statistics);
    settings.setValue(hidden_key, view.hidden_traces);
    settings.endGroup();
    return store();
}

QMap<QString, QString> Viewer_settings::trace_colours() const
{
    QMap<QString, QString> colours;
    const QVariantMap stored_colours = settings.value(colours_key).toMap();
    for (auto it = stored_colours.cbegin(); it != stored_colours.cend(); ++it)
        colours.insert(it.key(), it.value().toString());
    return colours;
}

bool Viewer_settings::set_trace_colours(const QMap<QString, QString> &colours)
{
    QVariantMap stored_colours;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        stored_colours.insert(it.key(), it.value());
    settings.setValue(colours_key, stored_colours);
    return store();
}
