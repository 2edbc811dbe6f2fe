#include "plot_settings.h"

#include <QSettings>

namespace Plot_settings {
int points_per_graph()
{
    const QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    bool ok = false;
    const int value
        = settings.value(QStringLiteral("plotPointsPerGraph"), default_points_per_graph).toInt(&ok);
    return ok && value > 0 ? value : default_points_per_graph;
}
} // namespace Plot_settings
