#include "plot_image_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <qcustomplot.h>

namespace Plot_image_file {

Type type_of(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Type::png;
    if (suffix == QLatin1String("pdf"))
        return Type::pdf;
    return Type::unknown;
}

namespace {

// The raster picture as the plot's savePng makes it, encoded in memory: the file gets only
// complete pictures, and a failing disk never reaches the PNG encoder.
bool draw_png(QCustomPlot *plot, QByteArray *bytes)
{
    const QImage image = plot->toPixmap().toImage();
    QBuffer buffer(bytes);
    return !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
}

// The vector picture: the plot renders PDF only to a file name, so it goes to a scratch file.
bool draw_pdf(QCustomPlot *plot, QByteArray *bytes)
{
    QTemporaryDir scratch;
    const QString rendered = scratch.filePath(QStringLiteral("plot.pdf"));
    QFile picture(rendered);
    if (!scratch.isValid() || !plot->savePdf(rendered) || !picture.open(QIODevice::ReadOnly))
        return false;
    *bytes = picture.readAll();
    return !bytes->isEmpty();
}

} // namespace

Write_result write(QCustomPlot *plot, const QString &path)
{
    const Type type = type_of(path);
    if (type == Type::unknown)
        return {
            false, QCoreApplication::translate("MainWindow", "the name must end in .png or .pdf")};
    QByteArray bytes;
    if (!(type == Type::png ? draw_png(plot, &bytes) : draw_pdf(plot, &bytes)))
        return {false, QCoreApplication::translate("MainWindow", "the plot could not be drawn")};
    return write_file_safely(
        path, {}, [&](QIODevice &device) { return device.write(bytes) == bytes.size(); });
}

} // namespace Plot_image_file
