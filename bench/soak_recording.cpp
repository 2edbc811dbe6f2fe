// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/soak_recording.h"

#include <hdf5.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr hsize_t block_samples = hsize_t(1) << 20;
constexpr int problems_kept = 10;

// Hands the file's counters on block by block: a long recording does not fit
// in memory at once. False, with why, when the file cannot be read through.
bool read_counters(
    const QString &path, const std::function<void(const quint64 *, hsize_t)> &sink, QString &why)
{
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const hid_t file = H5Fopen(path.toLocal8Bit().constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0) {
        why = QStringLiteral("%1 does not open").arg(path);
        return false;
    }
    const hid_t dataset = H5Dopen2(file, "counter", H5P_DEFAULT);
    bool ok = dataset >= 0;
    if (ok) {
        const hid_t space = H5Dget_space(dataset);
        hsize_t size = 0;
        H5Sget_simple_extent_dims(space, &size, nullptr);
        std::vector<quint64> block(std::min(size, block_samples));
        for (hsize_t first = 0; ok && first < size; first += block_samples) {
            const hsize_t count = std::min(block_samples, size - first);
            const hid_t memory = H5Screate_simple(1, &count, nullptr);
            H5Sselect_hyperslab(space, H5S_SELECT_SET, &first, nullptr, &count, nullptr);
            ok = H5Dread(dataset, H5T_NATIVE_UINT64, memory, space, H5P_DEFAULT, block.data()) >= 0;
            H5Sclose(memory);
            if (ok)
                sink(block.data(), count);
        }
        H5Sclose(space);
        H5Dclose(dataset);
    }
    H5Fclose(file);
    if (!ok)
        why = QStringLiteral("the counters of %1 do not read").arg(path);
    return ok;
}

// Walks the recorded counters in order and sorts every gap.
class Counter_walk
{
public:
    Counter_walk(
        const QVector<Soak_unit::Excused_gap> &excused, int countings, Recorded_figures &figures)
        : excused(excused), restarts_left(countings - 1), figures(figures)
    { }

    void take(qint64 counter)
    {
        ++figures.recorded;
        if (counter == expected_next) {
        } else if (counter == 1 && restarts_left > 0) {
            --restarts_left;
            ++counting;
        } else if (counter > expected_next) {
            lose(expected_next, counter - 1);
        } else {
            ++figures.duplicates;
            note(
                QStringLiteral("counter %1 recorded after %2").arg(counter).arg(expected_next - 1));
        }
        expected_next = counter + 1;
    }

    void end(qint64 last_sent)
    {
        if (restarts_left == 0 && last_sent >= expected_next)
            lose(expected_next, last_sent);
    }

private:
    void lose(qint64 first, qint64 last)
    {
        qint64 inside = 0;
        for (const Soak_unit::Excused_gap &gap : excused) {
            if (gap.counting != counting)
                continue;
            const qint64 from = std::max(first, gap.first);
            const qint64 to = std::min(last, gap.last);
            if (to >= from)
                inside += to - from + 1;
        }
        figures.lost_in_outages += inside;
        const qint64 outside = last - first + 1 - inside;
        figures.lost_outside += outside;
        if (outside > 0)
            note(QStringLiteral("counters %1 to %2 not recorded").arg(first).arg(last));
    }

    void note(const QString &what)
    {
        if (figures.problems.size() < problems_kept)
            figures.problems.append(what);
    }

    const QVector<Soak_unit::Excused_gap> &excused;
    int restarts_left;
    int counting = 0;
    qint64 expected_next = 1;
    Recorded_figures &figures;
};

} // namespace

Recorded_figures check_recordings(const QStringList &paths,
    const QVector<Soak_unit::Excused_gap> &excused, int countings, qint64 last_sent)
{
    Recorded_figures figures;
    figures.files = int(paths.size());
    Counter_walk walk(excused, countings, figures);
    for (const QString &path : paths) {
        QString why;
        const bool read = read_counters(
            path,
            [&walk](const quint64 *counters, hsize_t count) {
                for (hsize_t i = 0; i < count; ++i)
                    walk.take(qint64(counters[i]));
            },
            why);
        if (!read) {
            ++figures.unreadable_files;
            figures.problems.prepend(why);
        }
    }
    walk.end(last_sent);
    return figures;
}
