// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct Dcct_data;
struct Published_batch;
struct Sample_batch;

// What a node's messages say, read as untrusted input: a field that is missing or of another
// type leaves the record's value as it was.

// The node's online word: true for "online", false for "offline" or anything else.
bool node_is_online(const QByteArray &payload);
// The units an online word lists (their topic levels), and the node's name.
QStringList announced_units(const QByteArray &payload, QString &node_name);

// A unit's status: fills the record (name, firmware, head, serial, acquiring, frequency,
// acquisition type, trigger master, error and alarm flags) and gives the node's link to the
// unit ("connected", "lost"...). False when it is no JSON object.
bool apply_node_status(const QByteArray &payload, Dcct_data &data, QString &link_state);

// The reply to a command: done, and the node's detail.
struct Node_reply
{
    bool done = false;
    QString result;
    QString detail;
};
bool read_node_reply(const QByteArray &payload, Node_reply &reply);

// A decoded samples message as the link files it: times from the node's start of the
// acquisition, as a direct link computes them from its own.
Sample_batch to_sample_batch(const Published_batch &published);
