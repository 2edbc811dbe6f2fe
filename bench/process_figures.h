// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Figures of a running process from /proc: resident memory and open file descriptors.
qint64 resident_kib(qint64 pid = 0); // 0: this process
int open_fds(qint64 pid = 0);
