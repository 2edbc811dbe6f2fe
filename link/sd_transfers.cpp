// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sd_transfers.h"

#include "link/command.h"
#include "link/listing.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

// Negative, so that a test for size < 0 tells it from an empty file, whose size 0 is valid.
constexpr double unknown_size = -1.0;
// Sizes a double holds exactly.
constexpr double largest_size = 9007199254740992.0;
// A unit that leaves this many size queries in a row unanswered has stopped answering.
constexpr int unanswered_in_a_row_limit = 3;

double ask_file_size(Command &command, const QString &name, bool &answered)
{
    const int reply_class
        = command.send(QStringLiteral("SD:SIZE:") + name, Command::Request_bytes::as_listed);
    // A refusal counts as an answer though it gives no size; only Reply_class::none adds to the
    // unanswered row.
    answered = reply_class != Reply_class::none;
    return parse_file_size(reply_class, command.reply);
}

} // namespace

double parse_file_size(int reply_class, const QString &reply)
{
    if (reply_class != Reply_class::data)
        return unknown_size;
    bool ok = false;
    const double size = reply.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(size) || size < 0 || size > largest_size || std::floor(size) != size)
        return unknown_size;
    return size;
}

Sd_listing read_sd_listing(Command &command)
{
    Sd_listing listing;
    if (!command.send_listing(QStringLiteral("SD:LS")))
        return listing;
    listing.names = listing_file_names(command.chunks);
    command.chunks.clear();
    // A negative limit becomes 0, since mid(0, -1) would return the whole list.
    const int limit = std::max(0, command.transfer_limits.name_limit);
    listing.cut = command.chunks_cut || listing.names.size() > limit;
    if (listing.names.size() > limit)
        listing.names = listing.names.mid(0, limit);

    QElapsedTimer asking;
    asking.start();
    int unanswered_in_a_row = 0;
    for (const QString &name : qAsConst(listing.names)) {
        // Giving up stops the queries but not the loop: the remaining names still get an unknown
        // size, so that sizes and names keep matching indexes.
        const bool give_up = unanswered_in_a_row >= unanswered_in_a_row_limit
            || asking.elapsed() > command.transfer_limits.listing_ms || Command::interrupted();
        if (give_up) {
            listing.sizes.append(unknown_size);
            continue;
        }
        bool answered = false;
        listing.sizes.append(ask_file_size(command, name, answered));
        unanswered_in_a_row = answered ? 0 : unanswered_in_a_row + 1;
    }
    // Tested again because the last query may itself have used up the time or been the third
    // unanswered in a row, with no further pass of the loop to notice it.
    listing.complete = unanswered_in_a_row < unanswered_in_a_row_limit
        && asking.elapsed() <= command.transfer_limits.listing_ms && !Command::interrupted();
    return listing;
}

Sd_file read_sd_file(Command &command, const QString &name, double known_size,
    const std::function<void(qint64, qint64)> &on_progress)
{
    Sd_file file;
    double size = known_size;
    if (size < 0) {
        bool answered = false;
        size = ask_file_size(command, name, answered);
    }
    const qint64 expected = size < 0 ? -1 : qint64(size);
    std::function<void(qint64)> report;
    if (on_progress)
        report = [&on_progress, expected](qint64 received) {
            on_progress(received, expected);
        };
    if (!command.send_listing(QStringLiteral("SD:READ:") + name, expected, report))
        return file;
    // This counts characters, which equals the unit's byte count as long as each byte became one
    // character.
    qint64 received = 0;
    for (const QString &chunk : qAsConst(command.chunks))
        received += chunk.size();
    // Without a reported size the successful transfer is enough. With 2048 expected and 2047
    // received, the file is incomplete and content stays empty.
    file.complete = expected < 0 || received == expected;
    if (file.complete)
        file.content = command.chunks;
    command.chunks.clear();
    return file;
}
