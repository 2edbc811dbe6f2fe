// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;
class QRegularExpressionValidator;

// Accepts what can become a dotted IPv4 address while it is typed: four octets of 0 to 255, one to
// three digits each. It filters typing only; a partial address stays as typed.
QRegularExpressionValidator *make_ipv4_validator(QObject *parent);
