// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_image_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPdfWriter>
#include <qcustomplot.h>

namespace Plot_image_file {

// Only the part after the last dot counts, in any case: "a.PNG" is a PNG, "a.png.txt" is unknown.
Type type_of(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Type::png;
    if (suffix == QLatin1String("pdf"))
        return Type::pdf;
    return Type::unknown;
}

// Uses the widget, so it must run in the GUI thread. The picture holds both forms and no reference
// to the plot, so it can be written later without it.
Picture picture_of(QCustomPlot *plot)
{
    Picture picture;
    picture.size = plot->size();
    picture.raster = plot->toPixmap().toImage();
    // Recorded as the plot's own PDF export draws: vector shapes, nothing cached as pixels.
    QCPPainter painter;
    if (painter.begin(&picture.vector)) {
        // Each call switches on one flag and leaves the others, so both modes apply together.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot->toPainter(&painter, picture.size.width(), picture.size.height());
        painter.end();
    }
    return picture;
}

namespace {

// The raster picture encoded in memory: the file gets only complete pictures, and a failing
// disk never reaches the PNG encoder.
bool encode_png(const Picture &picture, QByteArray *bytes)
{
    QBuffer buffer(bytes);
    // A null image is caught first, since there is nothing to encode.
    return !picture.raster.isNull() && buffer.open(QIODevice::WriteOnly)
        && picture.raster.save(&buffer, "PNG");
}

// The vector picture on one page of the plot's size, one point per pixel.
bool encode_pdf(const Picture &picture, QByteArray *bytes)
{
    if (picture.size.isEmpty() || picture.vector.isNull())
        return false;
    QBuffer buffer(bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    {
        // The inner scope ends the painter and the writer before the bytes are examined, and the
        // buffer outlives both.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so an 800 by 600 plot fills a page of
        // 800 by 600 points exactly.
        writer.setResolution(72);
        writer.setPageSize(
            QPageSize(QSizeF(picture.size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.drawPicture(0, 0, picture.vector);
        painter.end();
    }
    return bytes->startsWith("%PDF-");
}

} // namespace

// Progress counts two steps, encoding and writing. An unknown suffix is refused before either
// starts.
Write_result write(const Picture &picture, const QString &path, Export_progress *progress)
{
    const Type type = type_of(path);
    if (type == Type::unknown)
        return {
            false, QCoreApplication::translate("MainWindow", "the name must end in .png or .pdf")};
    if (progress)
        progress->set_total(2);
    QByteArray bytes;
    if (!(type == Type::png ? encode_png(picture, &bytes) : encode_pdf(picture, &bytes)))
        return {false, QCoreApplication::translate("MainWindow", "the plot could not be drawn")};
    if (progress) {
        // Cancelling here leaves the target file untouched, as nothing has been written yet.
        if (progress->cancelled())
            return {false, QString(), true};
        progress->set_done(1);
    }
    // A short write counts as a failure, so the callback succeeds only if the device took every
    // byte.
    const Write_result result = write_file_safely(
        path, {}, [&](QIODevice &device) { return device.write(bytes) == bytes.size(); }, progress);
    if (progress)
        progress->set_done(2);
    return result;
}

Write_result write(QCustomPlot *plot, const QString &path)
{
    return write(picture_of(plot), path);
}

} // namespace Plot_image_file
