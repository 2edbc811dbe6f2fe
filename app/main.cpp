// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/viewer_start.h"

int main(int argc, char *argv[])
{
    return run_viewer(argc, argv);
}
