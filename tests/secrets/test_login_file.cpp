// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets/login_store.h"

#include "settings/viewer_settings.h"
#include "tests/secrets/login_answers.h"
#include "tests/support/event_waits.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The user-only file that keeps broker passwords where no secret store answers: what it lets
// others see, that passwords come back as written, and that a file or folder it cannot trust
// is neither read nor written over.
class Test_login_file : public QObject
{
    Q_OBJECT

private slots:
    void passwords_come_back();
    void only_the_user_may_open_it();
    void untrusted_places_are_refused_data();
    void untrusted_places_are_refused();
    void kept_apart_from_the_settings();
};

namespace {

using login_answers::Read;
using login_answers::read;
using login_answers::write;

mode_t mode_of(const QString &path)
{
    struct stat status
    { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode;
}

QByteArray contents_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void Test_login_file::passwords_come_back()
{
    QTemporaryDir place;
    Login_store store(Login_store::Where::file_only, place.filePath("logins"));
    const QString first = Login_store::key_of("operator", "broker.lab", 1883);
    const QString second = Login_store::key_of("watcher", "10.0.0.1", 8883);
    QCOMPARE(first, QString("operator@broker.lab:1883"));
    // Nothing kept yet is no failure.
    const Read nothing = read(store, first);
    QVERIFY(!nothing.found);
    QCOMPARE(nothing.why, QString());

    QCOMPARE(write(store, first, "s3cret \"quoted\" \\ äö"), QString());
    QCOMPARE(write(store, second, "other"), QString());
    QCOMPARE(read(store, first).password, QString("s3cret \"quoted\" \\ äö"));
    // Another store on the same folder reads what the first wrote; a second write replaces
    // only its own key.
    Login_store again(Login_store::Where::file_only, place.filePath("logins"));
    QCOMPARE(write(again, first, "changed"), QString());
    QCOMPARE(read(store, first).password, QString("changed"));
    QCOMPARE(read(store, second).password, QString("other"));
    QVERIFY(read(store, second).found);

    QSignalSpy removed(&store, &Login_store::remove_finished);
    store.remove(first);
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, Event_wait::ms);
    QVERIFY(removed.first().at(1).toBool());
    QVERIFY(!read(store, first).found);
    QVERIFY(read(store, second).found);
}

void Test_login_file::only_the_user_may_open_it()
{
    QTemporaryDir place;
    // A permissive umask must not open the file or the folder to others.
    const mode_t old_mask = ::umask(0);
    Login_store store(Login_store::Where::file_only, place.filePath("logins"));
    const QString why = write(store, "u@h:1883", "pw");
    ::umask(old_mask);
    QCOMPARE(why, QString());
    QCOMPARE(mode_of(place.filePath("logins")) & 07777, mode_t(0700));
    QVERIFY(S_ISREG(mode_of(store.file_name())));
    QCOMPARE(mode_of(store.file_name()) & 07777, mode_t(0600));
    // Written atomically: nothing but the file itself is left in the folder.
    QCOMPARE(QDir(place.filePath("logins")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QFileInfo(store.file_name()).fileName()});
}

void Test_login_file::untrusted_places_are_refused_data()
{
    QTest::addColumn<QString>("place");
    // clang-format off
    QTest::newRow("file readable by the group")  << "group-readable file";
    QTest::newRow("file readable by others")     << "world-readable file";
    QTest::newRow("FIFO")                        << "fifo";
    QTest::newRow("link to a file")              << "symbolic link";
    QTest::newRow("folder open to the group")    << "group folder";
    QTest::newRow("folder in the file's place")  << "folder";
    // clang-format on
}

void Test_login_file::untrusted_places_are_refused()
{
    QFETCH(QString, place);
    QTemporaryDir root;
    const QString folder = root.filePath("logins");
    Login_store store(Login_store::Where::file_only, folder);
    // A good file first, then spoiled.
    QCOMPARE(write(store, "u@h:1883", "pw"), QString());
    const QString file = store.file_name();
    const QByteArray kept = contents_of(file);
    const QByteArray path = QFile::encodeName(file);
    if (place == "group-readable file") {
        QCOMPARE(::chmod(path.constData(), 0640), 0);
    } else if (place == "world-readable file") {
        QCOMPARE(::chmod(path.constData(), 0604), 0);
    } else if (place == "fifo") {
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (place == "symbolic link") {
        const QString target = root.filePath("elsewhere");
        QVERIFY(QFile::rename(file, target));
        QVERIFY(QFile::link(target, file));
    } else if (place == "group folder") {
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
    } else if (place == "folder") {
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
    }
    const mode_t spoiled = mode_of(file);

    // A FIFO never holds the read up: the answer comes without a writer.
    const Read answer = read(store, "u@h:1883");
    QVERIFY(!answer.found);
    QVERIFY2(!answer.why.isEmpty(), "a refusal says why");
    QCOMPARE(answer.password, QString());
    // Nor is it written over or opened up further.
    QVERIFY(!write(store, "u@h:1883", "new").isEmpty());
    QCOMPARE(mode_of(file), spoiled);
    if (S_ISREG(spoiled))
        QCOMPARE(contents_of(file), kept);
}

void Test_login_file::kept_apart_from_the_settings()
{
    // A folder of its own beside the settings file, not the settings file.
    const QString settings_file = Viewer_settings().file_name();
    const QString folder = Login_store::default_folder();
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(settings_file).absolutePath());
    QVERIFY(folder != settings_file);
    Login_store store(Login_store::Where::file_only, folder);
    QCOMPARE(write(store, "operator@broker:1883", "do-not-show"), QString());
    QVERIFY(!contents_of(settings_file).contains("do-not-show"));
    QCOMPARE(mode_of(folder) & 07777, mode_t(0700));
}

QTEST_GUILESS_MAIN(Test_login_file)
#include "test_login_file.moc"
