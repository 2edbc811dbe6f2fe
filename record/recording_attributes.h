// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <hdf5.h>

// A scalar root attribute of a recording as text, as shown: a string kept to the length the
// window shows, numbers written out. Empty when absent or unreadable.
QString attribute_text(hid_t file, const char *name);
