// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a recording in single-writer/multiple-reader mode, flushes it and dies by SIGKILL
// without closing it, as a recorder killed mid-acquisition leaves its file.
// Usage: recording_crash_writer <file> <samples>
#include "tests/record/recording_files.h"

#include <csignal>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    Recording_files::Spec spec;
    spec.samples = std::atoi(argv[2]);
    spec.swmr = true;
    if (Recording_files::write(QString::fromLocal8Bit(argv[1]), spec, true) < 0)
        return 1;
    std::raise(SIGKILL);
    return 3;
}
