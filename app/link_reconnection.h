// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/row_states.h"

#include <QObject>
#include <QString>

class Dcct_thread;
class QStatusBar;
class QWidget;
struct Unit_row;

// What the reconnection needs of the table whose rows it serves.
class Reconnection_rows
{
public:
    virtual int row_count() const = 0;
    virtual Unit_row &row(int r) = 0;
    virtual int row_of_thread(const QObject *thread) const = 0;
    // Starts the row's thread: one attempt to reach its unit.
    virtual void start_run(int r) = 0;
    // Shows the row's faces as its states give them.
    virtual void show_face(int r) = 0;
    // The unit with its address, as the messages about the loss name it.
    virtual QString unit_and_address(int r) const = 0;

protected:
    ~Reconnection_rows() = default;
};

// What a row does once its link went away without the operator: one box tells of the loss, and,
// while reconnection is on, the row tries its unit again after waits that grow
// (Reconnect_backoff), shows the attempts on its buttons and in the status bar, and tells when
// the unit answers again. Whatever the operator does meanwhile (Disconnect, a new address, the
// setting switched off) stops the attempts through stop().
class Link_reconnection : public QObject
{
    Q_OBJECT

public:
    Link_reconnection(Reconnection_rows &rows, QWidget *window, QStatusBar *status_bar);

    bool enabled() const { return on; }
    // Whether a lost link is tried again; switching it off stops no row by itself.
    void set_enabled(bool enabled) { on = enabled; }
    // The waits of rows not trying now, and of every row from its next loss on.
    void set_waits(int first_ms, int longest_ms);
    // A new row gets the waits and a timer for its attempts; a row that goes loses them.
    void add_row(Unit_row &u);
    void remove_row(Unit_row &u);

    // One box per row at most: a link that keeps failing must not bury the window.
    void show_loss_box(int r, const QString &what);
    void begin(int r);
    // The row's run has ended: the next attempt waits its turn, when the row is trying.
    void schedule_attempt(int r);
    // The unit answered its greeting again.
    void reconnected(int r);
    // The operator stopped the acquisition while the link is down: it is not started again,
    // and a unit that comes back acquiring is stopped.
    void cancel_resume(int r);
    // Another unit answered where the lost one was: nothing of the lost one is done to it.
    void another_unit_answers(int r);
    void stop(int r);

    // What the acquisition does with the row's next start or the acquisition it finds:
    // a start made to resume goes on with the trace (resume_on_start, spent by take_go_on or
    // dropped when the start fails); take_plan spends the plan for an acquisition found.
    void resume_on_start(int r);
    bool take_go_on(int r);
    void drop_go_on(int r);
    Reconnection_state::Plan take_plan(int r);

signals:
    // resume: the unit acquired when the link went.
    void unit_reconnected(int r, bool resume);

private:
    void attempt(Dcct_thread *thread);
    QString reconnecting_text(int r, int wait_ms);
    void show_reconnecting(int r, int wait_ms);

    Reconnection_rows &rows;
    QWidget *window;
    QStatusBar *status_bar;
    bool on = true;
    int first_wait_ms = 1000;
    int longest_wait_ms = 30000;
};
