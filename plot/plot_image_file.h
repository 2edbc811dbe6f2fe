// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/file_writing.h"

#include <QImage>
#include <QPicture>
#include <QString>

class QCustomPlot;

// A picture of the plot: PNG (raster, at the widget's size) or PDF (vector), chosen by the
// file name's extension.
namespace Plot_image_file {

enum class Type { png, pdf, unknown };

Type type_of(const QString &path);

// The plot drawn at one moment, both ways, so that the file shows the plot as it was when the
// operator asked, and the encoding and writing can run on another thread.
struct Picture
{
    QImage raster;
    QPicture vector;
    QSize size;
};

// Draws the plot; runs in the GUI thread.
Picture picture_of(QCustomPlot *plot);

Write_result write(
    const Picture &picture, const QString &path, Export_progress *progress = nullptr);
Write_result write(QCustomPlot *plot, const QString &path);

} // namespace Plot_image_file
