// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_settings.h"

#include "settings/viewer_settings.h"

#include <limits>

#include <unistd.h>

namespace Plot_settings {
qint64 default_memory_budget_bytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 for a value it cannot tell; the budget is then 1 GiB.
    if (pages <= 0 || page_size <= 0)
        return 1024 * mebibyte;
    return qMax(least_memory_budget_bytes, qint64(pages) * qint64(page_size) / 4);
}

qint64 memory_budget_bytes()
{
    const std::optional<qint64> mib = Viewer_settings().plot_memory_budget_mib();
    // The comparison comes before the multiplication below, which could otherwise overflow; a
    // setting that large counts as unset.
    if (!mib || *mib > std::numeric_limits<qint64>::max() / mebibyte)
        return default_memory_budget_bytes();
    return qMax(least_memory_budget_bytes, *mib * mebibyte);
}

qint64 mailbox_samples()
{
    constexpr qint64 four_seconds_at_100_khz = 400000;
    constexpr qint64 units = 16;
    constexpr qint64 bytes_per_waiting_sample = 60;
    return qBound(qint64(10000), memory_budget_bytes() / (units * bytes_per_waiting_sample),
        four_seconds_at_100_khz);
}
} // namespace Plot_settings
