// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/closing_watch.h"
#include "app/row_face.h"
#include "app/row_states.h"
#include "tests/app/window_fixture.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/link_relay.h"
#include "tests/support/modal_box_answerer.h"

#include <QDialog>
#include <QtTest>

#include <functional>
#include <memory>

using namespace window_driver;

using Link_phase = Link_state::Phase;
using Request = Acquisition_state::Request;
using Seek = Reconnection_state::Phase;
using Plan = Reconnection_state::Plan;

Q_DECLARE_METATYPE(Link_state::Phase)
Q_DECLARE_METATYPE(Acquisition_state::Request)
Q_DECLARE_METATYPE(Reconnection_state::Phase)
Q_DECLARE_METATYPE(Reconnection_state::Plan)
Q_DECLARE_METATYPE(Unit_status)

namespace {

// Each state is reached from a fresh one through the transitions the program makes, never set
// by hand: a state no path reaches cannot be asked for.
Link_state link_in(Link_phase phase)
{
    Link_state link;
    switch (phase) {
    case Link_phase::not_started:
        break;
    case Link_phase::connecting:
        link.run_started();
        break;
    case Link_phase::open:
        link.run_started();
        link.reported(true, true, false, true);
        break;
    case Link_phase::answered:
        link.run_started();
        link.reported(true, true, false, true);
        link.greeting_answered();
        break;
    case Link_phase::down:
        link.run_started();
        link.reported(false, false, false, true);
        break;
    case Link_phase::let_go:
        link.run_started();
        link.let_go();
        break;
    case Link_phase::next_run_waits:
        link.run_started();
        link.let_go();
        link.wait_for_run_end();
        break;
    }
    return link;
}

// What the link reports, or what the table does to it.
const QMap<QString, std::function<void(Link_state &)>> &link_events()
{
    static const QMap<QString, std::function<void(Link_state &)>> events {
        {"run started",
            [](Link_state &l) {
                l.run_started();
            }},
        {"connected",
            [](Link_state &l) {
                l.reported(true, true, false, true);
            }},
        {"closed",
            [](Link_state &l) {
                l.reported(false, false, false, false);
            }},
        {"refused",
            [](Link_state &l) {
                l.reported(false, false, false, true);
            }},
        {"timeout, run alive",
            [](Link_state &l) {
                l.reported(false, false, true, true);
            }},
        {"timeout, run over",
            [](Link_state &l) {
                l.reported(false, false, true, false);
            }},
        {"timeout, link open",
            [](Link_state &l) {
                l.reported(false, true, true, true);
            }},
        {"greeting answered",
            [](Link_state &l) {
                l.greeting_answered();
            }},
        {"let go",
            [](Link_state &l) {
                l.let_go();
            }},
        {"connect while ending",
            [](Link_state &l) {
                l.wait_for_run_end();
            }},
    };
    return events;
}

Acquisition_state acquisition_in(Request request, bool drawing)
{
    Acquisition_state acquisition;
    if (drawing)
        acquisition.draw();
    if (request == Request::start_asked)
        acquisition.ask_start();
    else if (request == Request::stop_asked)
        acquisition.ask_stop();
    return acquisition;
}

const QMap<QString, std::function<void(Acquisition_state &)>> &acquisition_events()
{
    static const QMap<QString, std::function<void(Acquisition_state &)>> events {
        {"Acquire",
            [](Acquisition_state &a) {
                a.ask_start();
            }},
        {"STOP ACQ",
            [](Acquisition_state &a) {
                a.ask_stop();
            }},
        {"start answered",
            [](Acquisition_state &a) {
                a.start_answered();
            }},
        {"stop answered",
            [](Acquisition_state &a) {
                a.stop_answered();
            }},
        {"trace starts",
            [](Acquisition_state &a) {
                a.draw();
            }},
        {"trace stops",
            [](Acquisition_state &a) {
                a.stop_drawing();
            }},
        {"link gone",
            [](Acquisition_state &a) {
                a.link_gone();
            }},
    };
    return events;
}

Reconnection_state reconnection_in(Seek phase, Plan plan)
{
    Reconnection_state reconnection;
    // The plans as the program comes to them: go_on by a resumed start after an answer,
    // stop_it by STOP ACQ while seeking, fresh by another unit answering.
    if (plan == Plan::go_on) {
        reconnection.lost(QStringLiteral("Line-4"), true);
        reconnection.answered(false);
        reconnection.resume_on_start();
    } else if (plan == Plan::fresh) {
        reconnection.lost(QStringLiteral("Line-4"), false);
        reconnection.another_unit_answers();
        reconnection.answered(false);
    }
    if (phase != Seek::idle)
        reconnection.lost(QStringLiteral("Line-4"), phase == Seek::seeking_to_resume);
    if (plan == Plan::stop_it)
        reconnection.cancel_resume();
    return reconnection;
}

const QMap<QString, std::function<QString(Reconnection_state &)>> &reconnection_events()
{
    // Each returns what the transition answers, if anything.
    static const QMap<QString, std::function<QString(Reconnection_state &)>> events {
        {"lost, drawing",
            [](Reconnection_state &s) {
                s.lost(QStringLiteral("Line-4"), true);
                return QString();
            }},
        {"lost, idle",
            [](Reconnection_state &s) {
                s.lost(QStringLiteral("Line-4"), false);
                return QString();
            }},
        {"answered, acquiring",
            [](Reconnection_state &s) {
                return QString(s.answered(true) ? "resume" : "-");
            }},
        {"answered, idle",
            [](Reconnection_state &s) {
                return QString(s.answered(false) ? "resume" : "-");
            }},
        {"STOP ACQ",
            [](Reconnection_state &s) {
                s.cancel_resume();
                return QString();
            }},
        {"another unit",
            [](Reconnection_state &s) {
                s.another_unit_answers();
                return QString();
            }},
        {"Disconnect",
            [](Reconnection_state &s) {
                s.stop();
                return QString();
            }},
        {"resumed start",
            [](Reconnection_state &s) {
                s.resume_on_start();
                return QString();
            }},
        {"start confirmed",
            [](Reconnection_state &s) {
                return QString(s.take_go_on() ? "goes on" : "new");
            }},
        {"start failed",
            [](Reconnection_state &s) {
                s.drop_go_on();
                return QString();
            }},
        {"found acquiring",
            [](Reconnection_state &s) {
                switch (s.take_plan()) {
                case Plan::as_found:
                    return QString("take over");
                case Plan::go_on:
                    return QString("go on");
                case Plan::stop_it:
                    return QString("stop");
                case Plan::fresh:
                    return QString("fresh");
                }
                return QString();
            }},
    };
    return events;
}

QString face_text(const Button_face &face)
{
    const char *colour = face.colour == Qt::blue ? "blue" : face.colour == Qt::red ? "red" : "";
    return *colour ? QStringLiteral("%1 (%2)").arg(face.text, colour) : face.text;
}

} // namespace

// The three states of a row, driven through their transitions as tables, the faces the row shows
// from them; then a few rows through a real window against the simulated unit, and a row removed
// while a box or dialog opened from it is open.
class Test_row_states : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { forget_remembered_rows(); }
    void link_transitions_data();
    void link_transitions();
    void acquisition_transitions_data();
    void acquisition_transitions();
    void reconnection_transitions_data();
    void reconnection_transitions();
    void faces_data();
    void faces();
    void a_unit_that_keeps_closing_is_given_up_data();
    void a_unit_that_keeps_closing_is_given_up();
    void presses_in_a_window_data();
    void presses_in_a_window();
    void a_row_removed_while_its_error_box_is_open();
    void a_row_removed_while_its_setup_dialog_is_open();
    void a_resumed_start_the_unit_refuses_leaves_acquire();

private:
    Sim_process sim;
};

void Test_row_states::initTestCase()
{
    switch_off_update_checks();
    QVERIFY(sim.start({"--units", "1", "--port", "0"}));
}

void Test_row_states::link_transitions_data()
{
    QTest::addColumn<Link_phase>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Link_phase>("to");
    QTest::addColumn<bool>("takes_reports");
    QTest::addColumn<QString>("connect_face");
    using P = Link_phase;
    // clang-format off
    QTest::newRow("new row, Connect")            << P::not_started << "run started"          << P::connecting     << true  << "Connecting...";
    QTest::newRow("socket open")                 << P::connecting  << "connected"            << P::open           << true  << "Connecting...";
    QTest::newRow("greeting answered")           << P::open        << "greeting answered"    << P::answered       << true  << "Disconnect (blue)";
    QTest::newRow("repeated connected report")   << P::answered    << "connected"            << P::answered       << true  << "Disconnect (blue)";
    QTest::newRow("time-out while up")           << P::answered    << "timeout, link open"   << P::answered       << true  << "Disconnect (blue)";
    QTest::newRow("refused while connecting")    << P::connecting  << "refused"              << P::down           << true  << "Connect";
    QTest::newRow("time-out, still trying")      << P::connecting  << "timeout, run alive"   << P::connecting     << true  << "Connecting...";
    QTest::newRow("time-out, run over")          << P::connecting  << "timeout, run over"    << P::down           << true  << "Connect";
    QTest::newRow("time-out after a failure")    << P::down        << "timeout, run alive"   << P::down           << true  << "Connect";
    QTest::newRow("link lost")                   << P::answered    << "closed"               << P::down           << true  << "Connect";
    QTest::newRow("lost before the greeting")    << P::open        << "timeout, run alive"   << P::down           << true  << "Connect";
    QTest::newRow("Disconnect")                  << P::answered    << "let go"               << P::let_go         << false << "Connect";
    QTest::newRow("Connect while the run ends")  << P::let_go      << "connect while ending" << P::next_run_waits << false << "Connecting...";
    QTest::newRow("the run let go has ended")    << P::next_run_waits << "run started"       << P::connecting     << true  << "Connecting...";
    QTest::newRow("Connect after a failure")     << P::down        << "run started"          << P::connecting     << true  << "Connecting...";
    // clang-format on
}

void Test_row_states::link_transitions()
{
    QFETCH(Link_phase, from);
    QFETCH(QString, event);
    QFETCH(Link_phase, to);
    QFETCH(bool, takes_reports);
    QFETCH(QString, connect_face);
    Link_state link = link_in(from);
    QCOMPARE(link.phase(), from);
    QVERIFY(link_events().contains(event));
    link_events()[event](link);
    QCOMPARE(link.phase(), to);
    QCOMPARE(link.takes_reports(), takes_reports);
    QCOMPARE(link.ran(), true);
    QCOMPARE(link.link_up(), to == Link_phase::open || to == Link_phase::answered);
    const Row_face face = Row_face::of(link, {}, {}, Unit_status::none);
    QCOMPARE(face_text(face.connect), connect_face);
}

void Test_row_states::acquisition_transitions_data()
{
    QTest::addColumn<Request>("from");
    QTest::addColumn<bool>("drawing");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Request>("to");
    QTest::addColumn<bool>("drawing_after");
    QTest::addColumn<QString>("acquisition_face");
    using R = Request;
    // clang-format off
    QTest::newRow("Acquire")                       << R::none        << false << "Acquire"        << R::start_asked << false << "Acquire";
    QTest::newRow("start confirmed")               << R::start_asked << false << "start answered" << R::none        << false << "Acquire";
    QTest::newRow("trace starts")                  << R::none        << false << "trace starts"   << R::none        << true  << "STOP ACQ (blue)";
    QTest::newRow("STOP ACQ")                      << R::none        << true  << "STOP ACQ"       << R::stop_asked  << true  << "STOP ACQ (blue)";
    QTest::newRow("stop confirmed")                << R::stop_asked  << true  << "stop answered"  << R::none        << true  << "STOP ACQ (blue)";
    QTest::newRow("trace stops after the stop")    << R::none        << true  << "trace stops"    << R::none        << false << "Acquire";
    QTest::newRow("stop over a start on its way")  << R::start_asked << false << "STOP ACQ"       << R::stop_asked  << false << "Acquire";
    QTest::newRow("start answer keeps the stop")   << R::stop_asked  << true  << "start answered" << R::stop_asked  << true  << "STOP ACQ (blue)";
    QTest::newRow("unasked stop answer")           << R::start_asked << false << "stop answered"  << R::start_asked << false << "Acquire";
    QTest::newRow("link gone, start unanswered")   << R::start_asked << false << "link gone"      << R::none        << false << "Acquire";
    QTest::newRow("link gone, stop unanswered")    << R::stop_asked  << true  << "link gone"      << R::none        << true  << "STOP ACQ (blue)";
    // clang-format on
}

void Test_row_states::acquisition_transitions()
{
    QFETCH(Request, from);
    QFETCH(bool, drawing);
    QFETCH(QString, event);
    QFETCH(Request, to);
    QFETCH(bool, drawing_after);
    QFETCH(QString, acquisition_face);
    Acquisition_state acquisition = acquisition_in(from, drawing);
    QVERIFY(acquisition_events().contains(event));
    acquisition_events()[event](acquisition);
    QCOMPARE(acquisition.request(), to);
    QCOMPARE(acquisition.drawing(), drawing_after);
    QCOMPARE(acquisition.awaits_answer(), to != Request::none);
    // On a row whose unit is connected.
    const Row_face face
        = Row_face::of(link_in(Link_phase::answered), {}, acquisition, Unit_status::scope);
    QCOMPARE(face_text(face.acquisition), acquisition_face);
}

void Test_row_states::reconnection_transitions_data()
{
    QTest::addColumn<Seek>("from");
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<QString>("event");
    QTest::addColumn<Seek>("to");
    QTest::addColumn<Plan>("plan_after");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("faces"); // connect / status / acquisition while the link is down
    using S = Seek;
    using P = Plan;
    // clang-format off
    QTest::newRow("lost while acquiring")         << S::idle              << P::as_found << "lost, drawing"       << S::seeking_to_resume << P::as_found << ""        << "Disconnect (blue) / Reconnecting (red) / STOP ACQ (blue)";
    QTest::newRow("lost while idle")              << S::idle              << P::as_found << "lost, idle"          << S::seeking           << P::as_found << ""        << "Disconnect (blue) / Reconnecting (red) / Acquire";
    QTest::newRow("lost during a resumed start")  << S::idle              << P::go_on    << "lost, idle"          << S::seeking_to_resume << P::as_found << ""        << "Disconnect (blue) / Reconnecting (red) / STOP ACQ (blue)";
    QTest::newRow("lost again, stop planned")     << S::seeking           << P::stop_it  << "lost, idle"          << S::seeking           << P::as_found << ""        << "Disconnect (blue) / Reconnecting (red) / Acquire";
    QTest::newRow("answers, to resume")           << S::seeking_to_resume << P::as_found << "answered, idle"      << S::idle              << P::as_found << "resume"  << "Connect / Status / Acquire";
    QTest::newRow("answers, nothing to resume")   << S::seeking           << P::as_found << "answered, acquiring" << S::idle              << P::as_found << "-"       << "Connect / Status / Acquire";
    QTest::newRow("STOP ACQ while down")          << S::seeking_to_resume << P::as_found << "STOP ACQ"            << S::seeking           << P::stop_it  << ""        << "Disconnect (blue) / Reconnecting (red) / Acquire";
    QTest::newRow("stopped unit comes back idle") << S::seeking           << P::stop_it  << "answered, idle"      << S::idle              << P::as_found << "-"       << "Connect / Status / Acquire";
    QTest::newRow("stopped unit comes acquiring") << S::seeking           << P::stop_it  << "answered, acquiring" << S::idle              << P::stop_it  << "-"       << "Connect / Status / Acquire";
    QTest::newRow("stopped unit is stopped")      << S::idle              << P::stop_it  << "found acquiring"     << S::idle              << P::as_found << "stop"    << "Connect / Status / Acquire";
    QTest::newRow("another unit answers")         << S::seeking_to_resume << P::as_found << "another unit"        << S::seeking           << P::fresh    << ""        << "Disconnect (blue) / Reconnecting (red) / Acquire";
    QTest::newRow("another unit found acquiring") << S::idle              << P::fresh    << "found acquiring"     << S::idle              << P::as_found << "fresh"   << "Connect / Status / Acquire";
    QTest::newRow("another unit's start")         << S::idle              << P::fresh    << "start confirmed"     << S::idle              << P::fresh    << "new"     << "Connect / Status / Acquire";
    QTest::newRow("Disconnect while seeking")     << S::seeking_to_resume << P::as_found << "Disconnect"          << S::idle              << P::as_found << ""        << "Connect / Status / Acquire";
    QTest::newRow("Disconnect, stop planned")     << S::seeking           << P::stop_it  << "Disconnect"          << S::idle              << P::as_found << ""        << "Connect / Status / Acquire";
    QTest::newRow("Disconnect keeps another's")   << S::idle              << P::fresh    << "Disconnect"          << S::idle              << P::fresh    << ""        << "Connect / Status / Acquire";
    QTest::newRow("resumed start")                << S::idle              << P::as_found << "resumed start"       << S::idle              << P::go_on    << ""        << "Connect / Status / Acquire";
    QTest::newRow("resumed start confirmed")      << S::idle              << P::go_on    << "start confirmed"     << S::idle              << P::as_found << "goes on" << "Connect / Status / Acquire";
    QTest::newRow("resumed start failed")         << S::idle              << P::go_on    << "start failed"        << S::idle              << P::as_found << ""        << "Connect / Status / Acquire";
    QTest::newRow("kept acquiring while down")    << S::idle              << P::go_on    << "found acquiring"     << S::idle              << P::as_found << "go on"   << "Connect / Status / Acquire";
    QTest::newRow("plain start")                  << S::idle              << P::as_found << "start confirmed"     << S::idle              << P::as_found << "new"     << "Connect / Status / Acquire";
    QTest::newRow("found acquiring at connect")   << S::idle              << P::as_found << "found acquiring"     << S::idle              << P::as_found << "take over" << "Connect / Status / Acquire";
    // clang-format on
}

void Test_row_states::reconnection_transitions()
{
    QFETCH(Seek, from);
    QFETCH(Plan, plan);
    QFETCH(QString, event);
    QFETCH(Seek, to);
    QFETCH(Plan, plan_after);
    QFETCH(QString, answer);
    QFETCH(QString, faces);
    Reconnection_state reconnection = reconnection_in(from, plan);
    QCOMPARE(reconnection.phase(), from);
    QCOMPARE(reconnection.plan(), plan);
    QVERIFY(reconnection_events().contains(event));
    QCOMPARE(reconnection_events()[event](reconnection), answer);
    QCOMPARE(reconnection.phase(), to);
    QCOMPARE(reconnection.plan(), plan_after);
    QCOMPARE(reconnection.seeking(), to != Seek::idle);
    // The faces of a row whose link went down and whose trace has stopped.
    const Row_face face
        = Row_face::of(link_in(Link_phase::down), reconnection, {}, Unit_status::none);
    QCOMPARE(
        QStringList({face_text(face.connect), face_text(face.status), face_text(face.acquisition)})
            .join(" / "),
        faces);
}

void Test_row_states::faces_data()
{
    QTest::addColumn<Link_phase>("link");
    QTest::addColumn<bool>("drawing");
    QTest::addColumn<Seek>("seeking");
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<Unit_status>("status");
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("status_face");
    QTest::addColumn<QString>("acquisition");
    using L = Link_phase;
    using S = Seek;
    using P = Plan;
    using U = Unit_status;
    // clang-format off
    QTest::newRow("new row")                    << L::not_started    << false << S::idle              << P::as_found << U::none     << "Connect"           << "Status"             << "Acquire";
    QTest::newRow("connected, scope")           << L::answered       << false << S::idle              << P::as_found << U::scope    << "Disconnect (blue)" << "Scope"              << "Acquire";
    QTest::newRow("connected, data log")        << L::answered       << false << S::idle              << P::as_found << U::data_log << "Disconnect (blue)" << "Data Log"           << "Acquire";
    QTest::newRow("connected, alarm")           << L::answered       << false << S::idle              << P::as_found << U::alarm    << "Disconnect (blue)" << "Alarm (blue)"       << "Acquire";
    QTest::newRow("connected, error")           << L::answered       << false << S::idle              << P::as_found << U::error    << "Disconnect (blue)" << "Error (red)"        << "Acquire";
    QTest::newRow("acquiring")                  << L::answered       << true  << S::idle              << P::as_found << U::scope    << "Disconnect (blue)" << "Scope"              << "STOP ACQ (blue)";
    QTest::newRow("let go while drawing")       << L::let_go         << true  << S::idle              << P::as_found << U::none     << "Connect"           << "Status"             << "Acquire";
    QTest::newRow("lost while drawing")         << L::down           << true  << S::idle              << P::as_found << U::none     << "Connect"           << "Status"             << "Acquire";
    QTest::newRow("next run waits")             << L::next_run_waits << false << S::idle              << P::as_found << U::none     << "Connecting..."     << "Status"             << "Acquire";
    QTest::newRow("seeking, attempt running")   << L::connecting     << false << S::seeking           << P::as_found << U::none     << "Disconnect (blue)" << "Reconnecting (red)" << "Acquire";
    QTest::newRow("seeking to resume")          << L::down           << false << S::seeking_to_resume << P::as_found << U::scope    << "Disconnect (blue)" << "Reconnecting (red)" << "STOP ACQ (blue)";
    QTest::newRow("seeking, attempt greeted")   << L::answered       << false << S::seeking           << P::as_found << U::error    << "Disconnect (blue)" << "Reconnecting (red)" << "Acquire";
    QTest::newRow("resumed start on its way")   << L::answered       << false << S::idle              << P::go_on    << U::scope    << "Disconnect (blue)" << "Scope"              << "STOP ACQ (blue)";
    QTest::newRow("let go in a resumed start")  << L::let_go         << false << S::idle              << P::go_on    << U::none     << "Connect"           << "Status"             << "Acquire";
    QTest::newRow("another unit answered")      << L::answered       << false << S::idle              << P::fresh    << U::scope    << "Disconnect (blue)" << "Scope"              << "Acquire";
    // clang-format on
}

void Test_row_states::faces()
{
    QFETCH(Link_phase, link);
    QFETCH(bool, drawing);
    QFETCH(Seek, seeking);
    QFETCH(Plan, plan);
    QFETCH(Unit_status, status);
    QFETCH(QString, connect);
    QFETCH(QString, status_face);
    QFETCH(QString, acquisition);
    const Row_face face = Row_face::of(link_in(link), reconnection_in(seeking, plan),
        acquisition_in(Request::none, drawing), status);
    QCOMPARE(face_text(face.connect), connect);
    QCOMPARE(face_text(face.status), status_face);
    QCOMPARE(face_text(face.acquisition), acquisition);
}

void Test_row_states::a_unit_that_keeps_closing_is_given_up_data()
{
    QTest::addColumn<QList<int>>("losses_ms"); // after each greeting; -1: never greeted
    QTest::addColumn<QList<bool>>("given_up");
    const int soon = int(Closing_watch::quick_loss_ms) - 1;
    const int late = int(Closing_watch::quick_loss_ms) + 1;
    // clang-format off
    QTest::newRow("three quick losses")        << QList<int> {100, 200, soon}       << QList<bool> {false, false, true};
    QTest::newRow("a long link between")       << QList<int> {100, late, 100, 100}  << QList<bool> {false, false, false, false};
    QTest::newRow("never greeted counts")      << QList<int> {-1, -1, -1}           << QList<bool> {false, false, true};
    QTest::newRow("counted anew after giving") << QList<int> {1, 1, 1, 1, 1, 1}     << QList<bool> {false, false, true, false, false, true};
    // clang-format on
}

void Test_row_states::a_unit_that_keeps_closing_is_given_up()
{
    QFETCH(QList<int>, losses_ms);
    QFETCH(QList<bool>, given_up);
    Closing_watch watch;
    QList<bool> answers;
    for (int ms : losses_ms)
        answers.append(watch.loss_keeps_closing(ms));
    QCOMPARE(answers, given_up);
}

void Test_row_states::presses_in_a_window_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("faces"); // connect / status / acquisition once settled
    // clang-format off
    QTest::newRow("Connect")                        << QStringList {"Connect"}                           << "Disconnect (blue) / Data Log / Acquire";
    QTest::newRow("Connect, Acquire")               << QStringList {"Connect", "Acquire"}                << "Disconnect (blue) / Data Log / STOP ACQ (blue)";
    QTest::newRow("Connect, Acquire, STOP ACQ")     << QStringList {"Connect", "Acquire", "STOP ACQ"}    << "Disconnect (blue) / Data Log / Acquire";
    QTest::newRow("Connect, Disconnect")            << QStringList {"Connect", "Disconnect"}             << "Connect / Status / Acquire";
    // clang-format on
}

void Test_row_states::presses_in_a_window()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, faces);
    Window_fixture window;
    window.add_unit(sim, 0);
    auto shown = [&window] {
        QStringList texts;
        for (int column : {Column::connect, Column::status, Column::acquisition}) {
            const QPushButton *b = button(window, 0, column);
            const QColor colour = text_colour(b);
            const QString name = colour == QColor(Qt::blue) ? "blue"
                : colour == QColor(Qt::red)                 ? "red"
                                                            : "";
            texts.append(
                name.isEmpty() ? b->text() : QStringLiteral("%1 (%2)").arg(b->text(), name));
        }
        return texts.join(" / ");
    };
    // Each press waits for what it should lead to, so that the next one finds the row settled.
    const QMap<QString, std::pair<int, QString>> leads_to {
        {"Connect", {Column::connect, "Disconnect"}},
        {"Acquire", {Column::acquisition, "STOP ACQ"}},
        {"STOP ACQ", {Column::acquisition, "Acquire"}},
        {"Disconnect", {Column::connect, "Connect"}},
    };
    for (const QString &press : presses) {
        const auto [column, after] = leads_to[press];
        QCOMPARE(button(window, 0, column)->text(), press);
        button(window, 0, column)->click();
        QTRY_COMPARE_WITH_TIMEOUT(button(window, 0, column)->text(), after, Event_wait::ms);
    }
    if (presses.last() == QLatin1String("Connect"))
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, 0, Column::status)->text(), QString("Data Log"), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), faces, Event_wait::ms);
    if (window.dcct_threads().first()->snapshot().acquiring) {
        button(window, 0, Column::acquisition)->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    }
}

void Test_row_states::a_row_removed_while_its_error_box_is_open()
{
    Window_fixture window;
    add_row(window, {false, "127.0.0.1"}, "1"); // nothing listens on port 1
    window.add_unit(sim, 0);
    bool removed = false;
    QString box_text;
    // The refusal's box holds the row's Connect inside its own event loop: the row goes while it
    // is open, then the box is closed.
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!removed) {
            box_text = box->text();
            button(window, 0, Column::cancel)->click();
            removed = true;
            return;
        }
        box->accept();
        look.stop();
    });
    look.start(10);
    button(window, 0, Column::connect)->click();
    QTRY_VERIFY_WITH_TIMEOUT(removed && !look.isActive(), Event_wait::ms);
    QVERIFY2(box_text.endsWith("Connection Refused"), qPrintable(box_text));
    QCOMPARE(window.row_count(), 1);
    // The row that took the removed one's place is not touched by what the box held up.
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    QCOMPARE(button(window, 0, Column::address)->text(), sim.units[0].address);
    QVERIFY(connect_row(window, 0));
}

void Test_row_states::a_row_removed_while_its_setup_dialog_is_open()
{
    Window_fixture window;
    window.add_unit(sim, 0);
    add_row(window, {false, "10.0.0.9"});
    QVERIFY(connect_row(window, 0));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Data Log"), Event_wait::ms);
    QPointer<Dcct_thread> thread = window.dcct_threads().first();
    QPointer<QDialog> setup;
    bool removal_asked = false;
    bool stayed_open = false;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // The question that a connected row's removal asks.
            removal_asked = true;
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (removal_asked && setup && setup->isVisible() && !thread) {
            // Left open on a unit whose row and thread are gone: closed here, and told.
            stayed_open = true;
            setup->done(QDialog::Rejected);
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!setup && dialog && dialog->objectName() != QLatin1String("New_connection_dialog")) {
            setup = dialog;
            // Removed from under the open dialog, as a click that reaches the table does; its
            // question opens a loop of its own, outside this look.
            QTimer::singleShot(0, button(window, 0, Column::cancel), &QPushButton::click);
        }
    });
    look.start(10);
    button(window, 0, Column::setup)->click();
    // Back here once the dialog has closed: it went with its row.
    look.stop();
    QVERIFY(removal_asked);
    QVERIFY(!stayed_open);
    QCOMPARE(window.row_count(), 1);
    // The removed row's thread is deleted once it has ended; nothing of the dialog touches it.
    QTRY_VERIFY_WITH_TIMEOUT(!thread, Event_wait::ms);
    QCOMPARE(button(window, 0, Column::address)->text(), QString("10.0.0.9"));
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
}

void Test_row_states::a_resumed_start_the_unit_refuses_leaves_acquire()
{
    QSettings store(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    store.setValue(QStringLiteral("reconnectFirstDelayMs"), 50);
    store.setValue(QStringLiteral("reconnectLongestDelayMs"), 400);
    auto unit = std::make_unique<Sim_process>();
    QVERIFY(unit->start({"--control", "--port", "0"}));
    Link_relay relay;
    QVERIFY(relay.up(unit->units[0].address, quint16(unit->units[0].port.toUInt())));
    Window_fixture window;
    add_row(window, {false, QStringLiteral("127.0.0.1")}, QString::number(relay.port()));
    QVERIFY(connect_row(window, 0));
    Dcct_thread *thread = window.dcct_threads().first();
    QVERIFY(window.settled(0));
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));

    relay.down();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Reconnecting"), 10000);
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"));
    // Switched off and on meanwhile, it comes back idle, and refuses the start that resumes.
    unit->kill();
    unit = std::make_unique<Sim_process>();
    QVERIFY(unit->start({"--control", "--port", "0"}));
    QVERIFY(unit->order("0 refuse-settings on"));
    Modal_box_answerer boxes;
    relay.point_at(unit->units[0].address, quint16(unit->units[0].port.toUInt()));
    QVERIFY(relay.up(unit->units[0].address, quint16(unit->units[0].port.toUInt())));
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), 20000);
    QCOMPARE(boxes.boxes.first().title, QString("Acquisition Error"));
    // The unit does not acquire: the button offers to start it, not to stop it.
    QVERIFY(!thread->snapshot().acquiring);
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));
    store.remove(QStringLiteral("reconnectFirstDelayMs"));
    store.remove(QStringLiteral("reconnectLongestDelayMs"));
}

QTEST_MAIN(Test_row_states)
#include "test_row_states.moc"
