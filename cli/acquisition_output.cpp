// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/acquisition_output.h"

#include "korvex_version.h"

#include "record/recorder.h"

#include <cstdio>

Acquisition_output::Acquisition_output() = default;
Acquisition_output::~Acquisition_output() = default;

bool Acquisition_output::open(const QString &name, Dcct_thread *thread, QObject *context,
    const std::function<void(const QString &)> &warn)
{
    if (!name.endsWith(QLatin1String(".h5"), Qt::CaseInsensitive)) {
        if (name.isEmpty())
            return text.open(stdout, QIODevice::WriteOnly);
        text.setFileName(name);
        return text.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    recorder = std::make_unique<Recorder>();
    recorder->set_program_version(QStringLiteral("korvex-cli " KORVEX_VERSION));
    recorder->set_free_space_limit(0);
    recorder->record_to(thread, name);
    QObject::connect(recorder.get(), &Recorder::warning, context,
        [warn](const Dcct_thread *, const QString &message) { warn(message); });
    recorder->attach(thread);
    return true;
}
