// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every setting the program reads from its store, as the manual page lists them (the page is
// made from this list when the package is built, and the package check compares it with the
// keys the code reads). A new setting gets its line here.
namespace Setting_list {

struct Entry
{
    const char *key;
    const char *value;
    const char *meaning;
};

inline constexpr Entry entries[] = {
    {"automaticUpdatesEnabled", "true or false",
        "Whether updates are looked for at start and on request. When absent, on only where an "
        "installer's maintenance tool sits beside the program."},
    {"connectUnitsAtStart", "true or false",
        "The remembered units are connected when the window opens (off when absent)."},
    {"reconnectLostLinks", "true or false",
        "A link lost without the operator is tried again (on when absent)."},
    {"reconnectFirstDelayMs", "milliseconds",
        "The wait before the first attempt to reach a lost unit again (1000 when absent)."},
    {"reconnectLongestDelayMs", "milliseconds",
        "The wait doubles after each failed attempt up to this (30000 when absent)."},
    {"unitRows",
        "array of link, address, serialPort, brokerPort, caFile, username, topicPrefix, unitLevel",
        "How each row of the unit table reaches its unit, in table order: link is tcp, serial "
        "or broker (a unit a node serves through that broker; its password is kept in the "
        "desktop's secret store, or a file only the user may read, never here)."},
    {"plotMemoryBudgetMB", "MiB",
        "The memory the live plot's points may take; the oldest points leave beyond it."},
    {"saveFolder", "folder", "The folder of the file saved last."},
    {"recordingEnabled", "true or false",
        "Every acquisition is recorded to an HDF5 file (on when absent)."},
    {"recordingFolder", "folder",
        "Where recordings, and the event log korvex-viewer-events.log, are written (when "
        "absent: ~/.local/share/Halvorn/KORVEX Viewer/recordings)."},
    {"recordingFreeSpaceLimit", "bytes",
        "A recording ends when the free space of its disk falls below this (1 GiB when "
        "absent)."},
    {"recordingCompressed", "true or false", "Recordings are compressed (off when absent)."},
    {"recordRemoteUnits", "true or false",
        "Units that a node serves through a broker are recorded here as well (off when "
        "absent: the node records them)."},
    {"updateRepositoryPage", "address",
        "The page \"Website Updates\" opens, and that the update messages link to."},
    {"updateRepositoryRoot", "address", "The root of the update repository the messages name."},
};

} // namespace Setting_list
