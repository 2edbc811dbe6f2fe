// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/baseline_parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <vector>

// Times a bare parse of sample lines in CPU time. Each call of parse refills the arrays from the
// start and adds the last counter and current to sum, which gives the work a result that can be
// read. The timing function repeats parse on the same bytes in seven passes and takes the middle
// one.
int Baseline_parser::parse(const QByteArray &bytes)
{
    counters.clear();
    currents.clear();
    temperatures.clear();
    const char *pos = bytes.constData();
    const char *const end = pos + bytes.size();
    while (pos < end) {
        // A tail without its '\r' is an unfinished line and is not counted.
        const char *line_end = static_cast<const char *>(std::memchr(pos, '\r', end - pos));
        if (!line_end)
            break;
        const char *field = pos;
        double counter = 0.0;
        unsigned status = 0;
        double current = 0.0;
        auto result = std::from_chars(field, line_end, counter);
        // Starting at ptr + 1 steps over one separator. "12 1F 3.5 20.1 21.0" gives counter 12,
        // status 31 (hexadecimal), current 3.5 and two temperatures.
        result = std::from_chars(result.ptr + 1, line_end, status, 16);
        result = std::from_chars(result.ptr + 1, line_end, current);
        counters.append(counter);
        currents.append(current);
        for (const char *p = result.ptr; p < line_end && *p == ' ';) {
            double temperature = 0.0;
            result = std::from_chars(p + 1, line_end, temperature);
            temperatures.append(temperature);
            p = result.ptr;
        }
        pos = line_end + 1;
    }
    sum += counters.isEmpty() ? 0.0 : counters.last() + currents.last();
    return counters.size();
}

double thread_cpu_now()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double baseline_ns_per_line(const QByteArray &bytes)
{
    Baseline_parser parser;
    std::vector<double> passes;
    for (int pass = 0; pass < 7; ++pass) {
        qint64 lines = 0;
        const double start = thread_cpu_now();
        do
            lines += parser.parse(bytes);
        while (thread_cpu_now() - start < 0.05 && lines > 0);
        // Bytes without a complete line end the pass at once, and there is nothing to divide by.
        if (lines == 0)
            return 0.0;
        passes.push_back((thread_cpu_now() - start) * 1e9 / double(lines));
    }
    std::sort(passes.begin(), passes.end());
    // Index 3 of seven sorted passes: three are faster or equal, three slower or equal.
    return passes[passes.size() / 2];
}
