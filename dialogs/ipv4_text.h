// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a typed text is a complete IPv4 address or subnet mask; the typing validator lets
// incomplete ones ("10.1.") through while the operator types.
namespace Ipv4_text {

// Empty when text is four dotted numbers 0-255, otherwise what is wrong with it.
QString address_problem(const QString &text);
// As address_problem, and the ones of the mask must come first (255.255.240.0).
QString mask_problem(const QString &text);

} // namespace Ipv4_text
