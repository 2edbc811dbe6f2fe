// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Asks the desktop's notification service (the freedesktop one, on the session bus) to show a
// message. The call does not wait for an answer: without a service, or a bus, nothing is shown
// and nothing holds the program up.
namespace Desktop_notifier {
void notify(const QString &summary, const QString &body);
}
