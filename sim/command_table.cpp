// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/command_table.h"

#include "sim/value_parsers.h"

// Keeps whole requests in a hash and prefixes in a list, and answers a request from the first or
// else from the second. Because whole requests are tried first, "gain:pos:?" reaches its query and
// is not read as the setter "gain:pos:" with the argument "?".
Command_table::Command_table(const QByteArray &line_end) : line_end(line_end) { }

void Command_table::add_query(const QByteArray &request, Query query)
{
    queries.insert(request, std::move(query));
}

void Command_table::add_setter(const QByteArray &prefix, Setter setter)
{
    setters.append({prefix, std::move(setter)});
}

void Command_table::add_setting(const QByteArray &prefix, Check apply)
{
    // The stored lambda captures this, which holds only because the table can be neither copied
    // nor moved.
    add_setter(prefix, [this, apply = std::move(apply)](const QByteArray &argument) {
        return apply(argument) ? ack() : nak();
    });
}

Reply Command_table::dispatch(const QByteArray &request) const
{
    const QByteArray trimmed = request.trimmed();
    const QByteArray lower = trimmed.toLower();
    const auto query = queries.constFind(lower);
    if (query != queries.constEnd())
        return (*query)();
    // The longest prefix wins, so "alarm:ulim:5" is not taken for "alarm:".
    const Setter *best = nullptr;
    // Starting at 0 with a strict comparison means an empty prefix never matches, and of two equal
    // prefixes the one added first wins.
    int best_length = 0;
    for (const auto &[prefix, setter] : setters)
        if (prefix.size() > best_length && lower.startsWith(prefix)) {
            best = &setter;
            best_length = prefix.size();
        }
    return best ? (*best)(trimmed.mid(best_length)) : nak();
}

Reply Command_table::number(double value) const
{
    return data(value_parsers::general(value));
}

Reply Command_table::fixed(double value) const
{
    return data(QByteArray::number(value, 'f', 6));
}
