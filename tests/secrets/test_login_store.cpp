// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets/login_store.h"

#include "tests/secrets/login_answers.h"
#include "tests/support/event_waits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The login store as the viewer uses it: the desktop's secret store where one answers (a real
// one, on a session bus of the test's own), the user-only file where none does.
class Test_login_store : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kept_in_the_secret_store();
    void a_password_from_the_file_moves_to_the_secret_store();
    void without_a_secret_store_the_file_keeps_it();

private:
    bool secret_service = false;
};

namespace {

using login_answers::Read;
using login_answers::read;
using login_answers::write;

QByteArray contents_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void Test_login_store::initTestCase()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    secret_service = bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

void Test_login_store::kept_in_the_secret_store()
{
    if (!secret_service)
        QSKIP("no secret service on the session bus (the keyring daemon is not installed)");
    QTemporaryDir place;
    Login_store store(Login_store::Where::secret_store_or_file, place.filePath("logins"));
    const QString key = Login_store::key_of("operator", "broker.lab", 1883);
    QCOMPARE(write(store, key, "in the keyring"), QString());
    const Read answer = read(store, key);
    QVERIFY2(answer.found, qPrintable(answer.why));
    QCOMPARE(answer.password, QString("in the keyring"));
    // Not in the file.
    QVERIFY(!contents_of(store.file_name()).contains("in the keyring"));

    QSignalSpy removed(&store, &Login_store::remove_finished);
    store.remove(key);
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, Event_wait::ms);
    QVERIFY(removed.first().at(1).toBool());
    const Read gone = read(store, key);
    QVERIFY(!gone.found);
    QCOMPARE(gone.why, QString());
}

void Test_login_store::a_password_from_the_file_moves_to_the_secret_store()
{
    if (!secret_service)
        QSKIP("no secret service on the session bus (the keyring daemon is not installed)");
    QTemporaryDir place;
    const QString key = Login_store::key_of("watcher", "10.0.0.9", 8883);
    // Kept while no secret store answered.
    Login_store file_only(Login_store::Where::file_only, place.filePath("logins"));
    QCOMPARE(write(file_only, key, "from the file"), QString());
    Login_store store(Login_store::Where::secret_store_or_file, place.filePath("logins"));
    QCOMPARE(read(store, key).password, QString("from the file"));
    // Written again, it goes to the secret store and leaves the file.
    QCOMPARE(write(store, key, "now in the keyring"), QString());
    QCOMPARE(read(store, key).password, QString("now in the keyring"));
    QVERIFY(!read(file_only, key).found);
    QVERIFY(!contents_of(file_only.file_name()).contains("from the file"));
}

void Test_login_store::without_a_secret_store_the_file_keeps_it()
{
    if (secret_service)
        QSKIP("a secret service answers here; its absence is the other run's case");
    QTemporaryDir place;
    Login_store store(Login_store::Where::secret_store_or_file, place.filePath("logins"));
    const QString key = Login_store::key_of("operator", "broker.lab", 1883);
    QCOMPARE(write(store, key, "in the file"), QString());
    QVERIFY(contents_of(store.file_name()).contains("in the file"));
    QCOMPARE(QFile::permissions(store.file_name()),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser);
    const Read answer = read(store, key);
    QVERIFY2(answer.found, qPrintable(answer.why));
    QCOMPARE(answer.password, QString("in the file"));
}

QTEST_GUILESS_MAIN(Test_login_store)
#include "test_login_store.moc"
