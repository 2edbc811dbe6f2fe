// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The resource collection lives in a static library, so its registration has to
// be pulled in by hand before the first resource path is used.
void load_korvex_resources();
