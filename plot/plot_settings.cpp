#include "plot_settings.h"

#include "viewer_settings.h"

namespace Plot_settings {
int points_per_graph()
{
    const int value = Viewer_settings().plot_points_per_graph().value_or(default_points_per_graph);
    return qMin(value, most_points_per_graph);
}
} // namespace Plot_settings
