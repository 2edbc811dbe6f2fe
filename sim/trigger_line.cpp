// SPDX-License-Identifier: GPL-3.0-or-later
#include "trigger_line.h"
