#pragma once

#include "file_writing.h"

#include <QString>

class QCustomPlot;

// A picture of the plot: PNG (raster, at the widget's size) or PDF (vector), chosen by the
// file name's extension.
namespace Plot_image_file {

enum class Type { png, pdf, unknown };

Type type_of(const QString &path);

Write_result write(QCustomPlot *plot, const QString &path);

} // namespace Plot_image_file
