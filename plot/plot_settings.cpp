#include "plot_settings.h"

#include <QSettings>

#include <limits>

#include <unistd.h>

namespace Plot_settings {
qint64 default_memory_budget_bytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return 1024 * mebibyte;
    return qMax(least_memory_budget_bytes, qint64(pages) * qint64(page_size) / 4);
}

qint64 memory_budget_bytes()
{
    const QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    bool ok = false;
    const qint64 mib = settings.value(QStringLiteral("plotMemoryBudgetMB")).toLongLong(&ok);
    if (!ok || mib <= 0 || mib > std::numeric_limits<qint64>::max() / mebibyte)
        return default_memory_budget_bytes();
    return qMax(least_memory_budget_bytes, mib * mebibyte);
}
} // namespace Plot_settings
