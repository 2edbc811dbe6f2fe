// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_batch.h"

#include "link/batch_sink.h"
#include "link/dcct_thread.h"

void register_sample_batch_metatype()
{
    qRegisterMetaType<Sample_batch>("Sample_batch");
}

QMetaObject::Connection connect_sink(Dcct_thread *thread, QObject *context, Batch_sink *sink)
{
    return QObject::connect(
        thread, &Dcct_thread::samples_published, context,
        [sink](const Sample_batch &batch) { sink->take_batch(batch); }, Qt::QueuedConnection);
}
