// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/resources.h"

#include <QtGlobal>

// Registers the Qt resource collection once, on the first call, through a static's initializer.
static void init_resources()
{
    Q_INIT_RESOURCE(resources);
}

void load_korvex_resources()
{
    static const bool loaded = (init_resources(), true);
    Q_UNUSED(loaded)
}
