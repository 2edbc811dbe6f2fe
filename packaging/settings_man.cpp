// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the viewer's manual page from its template, with the list of settings in the place
// of the line ".\" settings".
#include "settings/setting_list.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {
// roff takes a leading dot or quote as a request and a backslash as an escape.
std::string roff(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cerr << "usage: settings_man TEMPLATE OUTPUT\n";
        return 1;
    }
    std::ifstream in(argv[1]);
    std::ofstream out(argv[2]);
    if (!in || !out) {
        std::cerr << "settings_man: cannot read " << argv[1] << " or write " << argv[2] << '\n';
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line != ".\\\" settings") {
            out << line << '\n';
            continue;
        }
        for (const Setting_list::Entry &entry : Setting_list::entries)
            out << ".TP\n.BR " << entry.key << " \" (" << roff(entry.value) << ")\"\n"
                << roff(entry.meaning) << '\n';
    }
    out.close();
    return out ? 0 : 1;
}
