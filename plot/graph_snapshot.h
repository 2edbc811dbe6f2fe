// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

// One graph's name and points as they were when the snapshot was taken. The points share the
// graph's storage until the graph changes (Qt's implicit sharing), so taking a snapshot costs
// nothing and the live plot may go on appending while another thread reads it.
class Graph_points
{
public:
    explicit Graph_points(const QCPGraph *graph);

    const QString &name() const { return graph_name; }
    int size() const { return count; }
    double key(int k) const { return (first + k)->key; }
    double value(int k) const { return (first + k)->value; }

private:
    QString graph_name;
    QSharedPointer<const QCPGraphDataContainer> points;
    QCPGraphDataContainer::const_iterator first;
    int count;
};

using Graph_snapshot = QVector<Graph_points>;

Graph_snapshot snapshot_of(const QList<QCPGraph *> &graphs);
