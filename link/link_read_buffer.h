// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Caps what Qt buffers between two ticks of the link, and so what one tick reads. At 100 000
// samples/s a tick of 80 ms brings about 400 KB; this takes some 100 MB/s, while keeping a
// runaway unit from filling memory: beyond it TCP pushes back.
constexpr qint64 link_read_buffer_size = 8 * 1024 * 1024;
