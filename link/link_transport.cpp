// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_transport.h"

#include "link/link_address.h"
#include "link/serial_link_transport.h"
#include "link/tcp_link_transport.h"

// Turns the kind of address into the matching transport; the caller owns the result and has yet to
// open the wire.
std::unique_ptr<Link_transport> make_link_transport(const Link_address &address)
{
    if (address.is_ethernet())
        return std::make_unique<Tcp_link_transport>(address.host(), address.tcp_port());
    return std::make_unique<Serial_link_transport>(address.serial_port());
}
