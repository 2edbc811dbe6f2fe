// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_batch.h"

#include "link/batch_mailbox.h"
#include "link/batch_sink.h"
#include "link/dcct_thread.h"

// Prepares sample batches for queued signals and ties a unit's thread to a sink through a mailbox
// that repeated calls find again.
void register_sample_batch_metatype()
{
    qRegisterMetaType<Sample_batch>("Sample_batch");
}

QMetaObject::Connection connect_sink(Dcct_thread *thread, QObject *context, Batch_sink *sink,
    qint64 bound_samples, Sink_delivery delivery)
{
    // One mailbox per unit and sink, kept across starts, gone with the unit's thread object or
    // the context. A context of another thread cannot be given children from here: the mailbox
    // then only lives in its thread and goes with it.
    const bool context_here = context->thread() == QThread::currentThread();
    Batch_mailbox *mailbox = nullptr;
    if (context_here)
        for (Batch_mailbox *candidate :
            context->findChildren<Batch_mailbox *>(QString(), Qt::FindDirectChildrenOnly))
            if (candidate->unit() == thread && candidate->sink() == sink)
                mailbox = candidate;
    if (!mailbox) {
        mailbox = new Batch_mailbox(thread, sink, bound_samples, delivery);
        if (context_here) {
            mailbox->setParent(context);
        } else {
            mailbox->moveToThread(context->thread());
            QObject::connect(
                context, &QObject::destroyed, mailbox, [mailbox] { delete mailbox; },
                Qt::DirectConnection);
        }
        QObject::connect(thread, &QObject::destroyed, mailbox, &QObject::deleteLater);
        if (delivery == Sink_delivery::lossless)
            thread->hold_for(mailbox->backlog());
    }
    return QObject::connect(
        thread, &Dcct_thread::samples_published, mailbox, mailbox->feeder(), Qt::DirectConnection);
}
