// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The argument texts the setup dialog sends with its setting commands. The unit reads numbers
// with a point as decimal separator whatever the operator's locale, so none of these uses it.
namespace Setup_arguments {

// At most six significant digits, the shorter of fixed and exponent notation, no trailing
// zeros (2.5, 10, 1e-05).
QString general_number(double value);
// Exactly the given number of decimals (1000.000000), as a spin box shows it.
QString fixed_number(double value, int decimals);
// The value as a box with that many decimals shows it, trailing zeros and point dropped
// (1199.999, 100, -2.5): what the operator sees is what the unit gets.
QString shown_number(double value, int decimals);
QString date_text(const QDate &date); // 11.04.1978
QString time_text(const QTime &time); // 00.00.00
// One "1" or "0" each for head, external and ADC temperature (110).
QString channel_set(bool head, bool external, bool adc);
// OFF when the trigger is disabled, else IN to wait for an external trigger or OUT to drive it.
QString trigger_mode(bool enabled, bool use_external);
QString on_off(bool on);
// Model code (the combo row, -1 for none), one blank, the serial as typed (3 A1234).
QString head_model(int code, const QString &serial);

} // namespace Setup_arguments
