#include "plot_image_file.h"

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

Write_result write(QCustomPlot *plot, const QString &path)
{
    const Type type = type_of(path);
    if (type == Type::unknown)
        return {
            false, QCoreApplication::translate("MainWindow", "the name must end in .png or .pdf")};

    // The plot renders only to a file name; rendering into a scratch file first lets the
    // target be replaced only by a complete picture.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {false, scratch.errorString()};
    const QString rendered = scratch.filePath(
        type == Type::png ? QStringLiteral("plot.png") : QStringLiteral("plot.pdf"));
    const bool drawn = type == Type::png ? plot->savePng(rendered) : plot->savePdf(rendered);
    QFile picture(rendered);
    if (!drawn || !picture.open(QIODevice::ReadOnly))
        return {false, QCoreApplication::translate("MainWindow", "the plot could not be drawn")};
    const QByteArray bytes = picture.readAll();
    return write_file_safely(
        path, {}, [&](QIODevice &device) { return device.write(bytes) == bytes.size(); });
}

} // namespace Plot_image_file
