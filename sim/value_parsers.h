// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

// Strict readers for the values a request carries. Every one refuses anything
// it does not fully understand, so a setter can answer NAK instead of storing
// half a value.
namespace value_parsers {

// A finite decimal number with a point (never a comma), no surrounding text.
std::optional<double> decimal(const QByteArray &text);

// Decimal digits with an optional leading minus.
std::optional<qint64> integer(const QByteArray &text);

// Four decimal parts 0..255 separated by points.
bool is_dotted_quad(const QByteArray &text);

// Six two-digit hexadecimal groups separated by colons.
bool is_mac_address(const QByteArray &text);

// Printable ASCII only (0x20..0x7E), so stored text can never carry a line end.
bool is_printable(const QByteArray &text);

// Shortest form with six significant digits, as the C conversion %.6g.
QByteArray general(double value);

} // namespace value_parsers
