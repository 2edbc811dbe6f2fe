#include "head_model.h"

namespace Head_model {

const QStringList &names()
{
    static const QStringList list = {QStringLiteral("HX-100"), QStringLiteral("HX-150"),
        QStringLiteral("HX-200"), QStringLiteral("HX-300"), QStringLiteral("HX-400"),
        QStringLiteral("HX-600"), QStringLiteral("HX-1000")};
    return list;
}

QString modelPrefix(int code)
{
    // The two small heads carry the -C XC variant, the others the X one.
    if (code < 0 || code >= names().size())
        return QString();
    return names().at(code) + (code <= 1 ? QStringLiteral("-C XC ") : QStringLiteral(" X "));
}

Reading parse(const QString &dcct_model)
{
    Reading reading;
    reading.code = dcct_model.section(QLatin1Char(' '), 0, 0).toInt();
    reading.serial = dcct_model.section(QLatin1Char(' '), 1, 1);
    return reading;
}

} // namespace Head_model
