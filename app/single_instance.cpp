// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a hand-over carries: a version, then the files. The viewer answers one byte.
constexpr quint32 message_version = 1;
constexpr char accepted = 'k';

// A folder or socket of another account, or one that others may write, could be a trap set to
// catch the files or to feed this viewer files of someone else's choosing.
bool is_private(const QString &path, bool folder)
{
    struct stat info
    { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (info.st_uid != ::getuid())
        return false;
    if (folder)
        return S_ISDIR(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return S_ISSOCK(info.st_mode);
}

} // namespace

Single_instance::Single_instance(QObject *parent) : QObject(parent) { }

QString Single_instance::socket_path(const QString &profile)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !is_private(folder, true)) {
        failure_ = QStringLiteral("The runtime folder %1 is not private to this account.")
                       .arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString name = profile.isEmpty() ? QStringLiteral("korvex-viewer.socket")
                                           : QStringLiteral("korvex-viewer-%1.socket").arg(profile);
    return folder + QLatin1Char('/') + name;
}

bool Single_instance::is_running(const QString &profile)
{
    const QString path = socket_path(profile);
    if (path.isEmpty() || !is_private(path, false))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(answer_wait_ms);
}

Single_instance::Start Single_instance::start(const QString &profile, const QStringList &files)
{
    profile_ = profile;
    const QString path = socket_path(profile);
    if (path.isEmpty())
        return Start::failed;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (!is_private(path, false)) {
            failure_ = QStringLiteral("%1 is not a socket of this account; the viewer does not "
                                      "use it.")
                           .arg(QDir::toNativeSeparators(path));
            return Start::failed;
        }
        if (hand_over(path, files))
            return Start::handed_over;
        if (!failure_.isEmpty())
            return Start::failed;
    }
    return listen(path);
}

Single_instance::Start Single_instance::start_new_profile()
{
    for (int number = 2; number < 100; ++number) {
        const QString profile = QString::number(number);
        const QString path = socket_path(profile);
        if (path.isEmpty())
            return Start::failed;
        if (is_running(profile))
            continue;
        profile_ = profile;
        if (QFileInfo::exists(path) && !is_private(path, false)) {
            failure_ = QStringLiteral("%1 is not a socket of this account.")
                           .arg(QDir::toNativeSeparators(path));
            return Start::failed;
        }
        return listen(path);
    }
    failure_ = QStringLiteral("Every settings profile up to 99 has a viewer.");
    return Start::failed;
}

// False with failure() empty when no viewer listens there (a socket left by one that ended).
bool Single_instance::hand_over(const QString &path, const QStringList &files)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(answer_wait_ms))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << message_version << files;
    QDataStream framed(&socket);
    framed << message;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(answer_wait_ms))
            break;
    char answer = 0;
    if (socket.waitForReadyRead(answer_wait_ms) && socket.getChar(&answer) && answer == accepted)
        return true;
    failure_ = QStringLiteral("A viewer runs for this account but did not take the files.");
    return false;
}

Single_instance::Start Single_instance::listen(const QString &path)
{
    // Only a socket of this account that no viewer answers on gets here: a viewer that ended
    // without removing it.
    QLocalServer::removeServer(path);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        failure_ = QStringLiteral("Cannot listen on %1: %2")
                       .arg(QDir::toNativeSeparators(path), server->errorString());
        return Start::failed;
    }
    connect(server, &QLocalServer::newConnection, this, &Single_instance::take_connection);
    return Start::listening;
}

void Single_instance::take_connection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QByteArray message;
            in >> message;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            QDataStream fields(message);
            quint32 version = 0;
            QStringList files;
            fields >> version >> files;
            if (fields.status() != QDataStream::Ok || version != message_version) {
                socket->abort();
                return;
            }
            socket->putChar(accepted);
            socket->flush();
            emit files_handed_over(files);
        });
    }
}
