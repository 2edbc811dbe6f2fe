// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/row_face.h"

#include "app/button_face.h"

namespace {
Button_face connect_face(const Link_state &link, const Reconnection_state &reconnection)
{
    // While the row seeks a lost unit, Disconnect stays on offer: it stops the attempts.
    if (reconnection.seeking())
        return {Row_face::tr("Disconnect"), Qt::blue};
    switch (link.phase()) {
    case Link_state::Phase::not_started:
    case Link_state::Phase::down:
    case Link_state::Phase::let_go:
        return {Row_face::tr("Connect"), Qt::black};
    case Link_state::Phase::connecting:
    case Link_state::Phase::next_run_waits:
    // Connected once the unit has answered its greeting, not as soon as the socket is open.
    case Link_state::Phase::open:
        return {Row_face::tr("Connecting..."), Qt::black};
    case Link_state::Phase::answered:
        return {Row_face::tr("Disconnect"), Qt::blue};
    }
    return {Row_face::tr("Connect"), Qt::black};
}

Button_face status_face(const Reconnection_state &reconnection, Unit_status status)
{
    if (reconnection.seeking())
        return {Row_face::tr("Reconnecting"), Qt::red};
    switch (status) {
    case Unit_status::none:
        return {Row_face::tr("Status"), Qt::black};
    case Unit_status::error:
        return {Row_face::tr("Error"), Qt::red};
    case Unit_status::alarm:
        return {Row_face::tr("Alarm"), Qt::blue};
    case Unit_status::data_log:
        return {Row_face::tr("Data Log"), Qt::black};
    case Unit_status::scope:
        return {Row_face::tr("Scope"), Qt::black};
    }
    return {Row_face::tr("Status"), Qt::black};
}

Button_face acquisition_face(const Link_state &link, const Reconnection_state &reconnection,
    const Acquisition_state &acquisition)
{
    // An acquisition to be resumed shows STOP ACQ while the link is down (pressing it cancels
    // the resume), and while the start that resumes it is on its way. A row that let its run go,
    // or lost its link, no longer draws what it shows.
    const bool held = link.phase() == Link_state::Phase::connecting || link.link_up();
    const bool resuming = reconnection.plan() == Reconnection_state::Plan::go_on;
    if (reconnection.resumes() || (held && (acquisition.drawing() || resuming)))
        return {Row_face::tr("STOP ACQ"), Qt::blue};
    return {Row_face::tr("Acquire"), Qt::black};
}
} // namespace

Row_face Row_face::of(const Link_state &link, const Reconnection_state &reconnection,
    const Acquisition_state &acquisition, Unit_status status)
{
    Row_face face;
    face.connect = connect_face(link, reconnection);
    face.status = status_face(reconnection, status);
    face.acquisition = acquisition_face(link, reconnection, acquisition);
    return face;
}

void show_button_face(QPushButton *button, const Button_face &face)
{
    set_button_face(button, face.text, face.colour);
}
