// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace Desktop_notifier {
void notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("korvex-viewer"));
    // Body text is markup to some services; unit names come from the units.
    QString plain = body.toHtmlEscaped();
    call << QStringLiteral("KORVEX Viewer") << uint(0) << QStringLiteral("korvex-viewer") << summary
         << plain << QStringList() << hints << int(-1);
    bus.call(call, QDBus::NoBlock);
}
} // namespace Desktop_notifier
