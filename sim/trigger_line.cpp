// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/trigger_line.h"
