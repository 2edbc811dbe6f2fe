// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/remote_unit_link.h"

Remote_unit_link::Remote_unit_link(const Link_address &address, int period, QObject *parent)
    : Dcct_thread(address, period, parent)
{ }

Remote_unit_link::~Remote_unit_link()
{
    quit();
    wait();
}

void Remote_unit_link::set_password(const QString &login_password)
{
    password = login_password;
}

void Remote_unit_link::run()
{
    tell_connection(Connection_code::broker_unreachable, false);
}

Dcct_thread *make_unit_link(const Link_address &address, int period, QObject *parent)
{
    if (address.is_broker())
        return new Remote_unit_link(address, period, parent);
    return new Dcct_thread(address, period, parent);
}
