// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>

struct Dcct_data;

// The record as one JSON object whose keys are the record's field names.
QJsonObject record_to_json(const Dcct_data &data);
