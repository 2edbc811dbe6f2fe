// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/graph_snapshot.h"

// The copied container shares its data with the graph's until one of them changes. The iterator
// points into that copy, which the shared pointer keeps alive; points must therefore be declared,
// and so initialised, before first and count.
Graph_points::Graph_points(const QCPGraph *graph)
    : graph_name(graph->name()),
      points(QSharedPointer<const QCPGraphDataContainer>::create(*graph->data())),
      first(points->constBegin()), count(points->size())
{ }

Graph_snapshot snapshot_of(const QList<QCPGraph *> &graphs)
{
    Graph_snapshot snapshot;
    snapshot.reserve(graphs.size());
    for (const QCPGraph *graph : graphs)
        snapshot.append(Graph_points(graph));
    return snapshot;
}
