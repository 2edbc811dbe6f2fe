// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The DCCT head models a unit knows, by model code (the row of the model combo).
namespace Head_model {

// Bare model names, index = model code.
const QStringList &names();
// How a head of that model is labelled, trailing blank included; empty for an unknown code.
QString modelPrefix(int code);

// The unit's "code serial" answer: the code (0 when it is not a number, unknown when it is a
// number too large for a code) and the serial, everything after the first blank (empty when
// absent).
struct Reading
{
    static constexpr int unknown = -1;
    int code = 0;
    QString serial;
};
Reading parse(const QString &dcct_model);

} // namespace Head_model
