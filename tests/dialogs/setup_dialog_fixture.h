// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/setup_dialog.h"
#include "link/dcct_thread.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"

#include <QMainWindow>
#include <QPointer>
#include <QtTest>

#include <memory>

// A simulated unit, a real link to it and the setup dialog opened on it the way the main
// window's Setup button does: status polling off, the two signals queued, the dialog modal
// over a real window.
class Setup_dialog_fixture
{
public:
    // A short period keeps the 29 read-back queries quick.
    static constexpr int period_ms = 5;

    ~Setup_dialog_fixture() { close_dialog(); }

    // Starts the simulator and connects; true once the greeting's queries have been worked off.
    bool connect_unit(const QStringList &sim_arguments = {}, int reply_timeout_ms = 3000)
    {
        if (!sim.start(sim_arguments + QStringList {QStringLiteral("--port"), QStringLiteral("0")}))
            return false;
        thread = std::make_unique<Dcct_thread>(
            Link_address::ethernet(sim.units.first().address, sim.units.first().port), period_ms);
        thread->reply_timeout = reply_timeout_ms;
        thread->start();
        window.resize(400, 300);
        window.show();
        // The greeting's last query fills the head description.
        return QTest::qWaitFor(
            [this] {
                return thread->is_connected && thread->snapshot().dcct_des != QLatin1String("-")
                    && thread->all_performed();
            },
            Event_wait::ms);
    }

    // Opens a dialog and waits for its first read-back.
    Setup_dialog *open_dialog()
    {
        close_dialog();
        mark_wire();
        thread->status_polling = false;
        dialog = new Setup_dialog(thread.get(), &window);
        dialog->setModal(true);
        QObject::connect(thread.get(), &Dcct_thread::status_updated, dialog.data(),
            &Setup_dialog::update_status_conf_dialog, Qt::QueuedConnection);
        QObject::connect(thread.get(), &Dcct_thread::file_read, dialog.data(),
            &Setup_dialog::update_file_read_dialog, Qt::QueuedConnection);
        // After the dialog's own connection, so a count means the dialog has shown that copy.
        QObject::connect(
            thread.get(), &Dcct_thread::status_updated, dialog.data(),
            [this](const Dcct_data &data) {
                ++readbacks;
                last = data;
            },
            Qt::QueuedConnection);
        QObject::connect(
            thread.get(), &Dcct_thread::file_read, dialog.data(), [this] { ++file_reads; },
            Qt::QueuedConnection);
        dialog->setWindowTitle(thread->snapshot().korvex_name);
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog, Event_wait::ms) && wait_for_readback()
            ? dialog.data()
            : nullptr;
    }

    void close_dialog()
    {
        if (!dialog)
            return;
        QObject::disconnect(thread.get(), nullptr, dialog.data(), nullptr);
        // Closed without the question about edits a test may have left.
        dialog->done(QDialog::Rejected);
        delete dialog.data();
        thread->status_polling = true;
    }

    // Waits for the next read-back after the current one.
    bool wait_for_readback(int timeout_ms = Event_wait::ms)
    {
        const int wanted = readbacks + 1;
        return QTest::qWaitFor([&] { return readbacks >= wanted; }, timeout_ms);
    }

    // Waits until the unit's queue has been worked off (and what it owes has been emitted).
    bool wait_for_idle(int timeout_ms = Event_wait::ms)
    {
        return QTest::qWaitFor([this] { return thread->all_performed(); }, timeout_ms);
    }

    // Requests on the wire since the last mark.
    void mark_wire() { wire_mark = sim.logged_requests().size(); }
    QStringList wire_since_mark() const
    {
        QStringList requests;
        const QByteArrayList all = sim.logged_requests();
        for (int i = wire_mark; i < all.size(); ++i)
            requests.append(QString::fromLatin1(all.at(i)));
        return requests;
    }

    Sim_process sim;
    std::unique_ptr<Dcct_thread> thread;
    QMainWindow window;
    QPointer<Setup_dialog> dialog;
    int readbacks = 0;
    int file_reads = 0;
    Dcct_data last;

private:
    int wire_mark = 0;
};

template<typename T>
T *find_widget(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}
