// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/node_main.h"

int main(int argc, char *argv[])
{
    return run_node(argc, argv);
}
