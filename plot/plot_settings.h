#pragma once

// Settings of the live plot, stored with the program's other settings.
namespace Plot_settings {
// The most points one trace keeps; beyond it the oldest are dropped from the plot. Key
// plotPointsPerGraph, default 20 000 000 (320 MB per trace at 16 bytes a point).
int points_per_graph();
constexpr int default_points_per_graph = 20'000'000;
// A Qt 5 container holds at most 2 GiB: about 134 M points of 16 bytes.
constexpr int most_points_per_graph = 120'000'000;
} // namespace Plot_settings
