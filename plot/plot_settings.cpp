#include "plot_settings.h"

#include <QSettings>

namespace Plot_settings {
int points_per_graph()
{
    const QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    bool ok = false;
    const int value
        = settings.value(QStringLiteral("plotPointsPerGraph"), default_points_per_graph).toInt(&ok);
    if (!ok || value <= 0)
        return default_points_per_graph;
    return qMin(value, most_points_per_graph);
}
} // namespace Plot_settings
