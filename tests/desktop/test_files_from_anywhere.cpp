// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings reach the viewer from its command line, from a second start of the program and
// from a file manager's drag; the command line answers --help and --version on the terminal.
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/viewer_start.h"
#include "korvex_version.h"
#include "plot/recording_opener.h"
#include "tests/app/window_fixture.h"
#include "tests/record/recording_files.h"
#include "tests/support/event_waits.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString viewer = QStringLiteral(KORVEX_BINARY_DIR "/korvex-viewer");

Viewer_command_line command_line(const QStringList &arguments, const QString &folder = "/")
{
    return Viewer_command_line::parse(QStringList {"korvex-viewer"} + arguments, folder);
}

// Waits until the window has put every trace of the recordings it was given into the plot.
bool traces_arrive(MainWindow &window, int recordings)
{
    // Four traces per recording of the default layout.
    return QTest::qWaitFor(
        [&] {
            return !window.recording_opener().loading()
                && window.recording_opener().traces().all().size() >= 4 * recordings;
        },
        Event_wait::ms);
}

} // namespace

class Test_files_from_anywhere : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answers_without_a_window_data();
    void answers_without_a_window();
    void file_names_are_taken_from_the_working_folder();
    void files_on_the_command_line_open();
    void a_second_start_hands_its_files_over();
    void a_foreign_file_at_the_socket_is_refused();
    void a_new_instance_has_a_profile_of_its_own();
    void dropped_recordings_open();

private:
    QString write(const QString &name)
    {
        const QString path = files.filePath(name);
        return Recording_files::write(path, {}) == 0 ? path : QString();
    }

    QTemporaryDir files;
    QTemporaryDir runtime;
};

void Test_files_from_anywhere::initTestCase()
{
    QVERIFY(files.isValid() && runtime.isValid());
    QVERIFY(QFile::setPermissions(
        runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The sockets of this test's viewers, away from any the account's own viewer uses.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    window_driver::switch_off_update_checks();
}

void Test_files_from_anywhere::init()
{
    window_driver::forget_remembered_rows();
}

void Test_files_from_anywhere::answers_without_a_window_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // clang-format off
    QTest::newRow("help") << QStringList {"--help"} << 0 << "--new-instance" << "";
    QTest::newRow("short help") << QStringList {"-h"} << 0 << "[FILE.h5...]" << "";
    QTest::newRow("version") << QStringList {"--version"} << 0 << "korvex-viewer " KORVEX_VERSION "\n" << "";
    QTest::newRow("unknown option") << QStringList {"--frobnicate"} << 1 << "" << "Unknown option 'frobnicate'";
    QTest::newRow("bad profile") << QStringList {"--profile", "../x"} << 1 << "" << "profile name";
    // clang-format on
}

// No display at all: a program that made a window here would fail to start.
void Test_files_from_anywhere::answers_without_a_window()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(viewer, arguments);
    QVERIFY(process.waitForFinished(Event_wait::ms));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exit_code);
    const QString stdout_text = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString stderr_text = QString::fromLocal8Bit(process.readAllStandardError());
    if (out.isEmpty())
        QVERIFY(stdout_text.isEmpty());
    else
        QVERIFY2(stdout_text.contains(out), qPrintable(stdout_text));
    if (err.isEmpty())
        QVERIFY2(stderr_text.isEmpty(), qPrintable(stderr_text));
    else
        QVERIFY2(stderr_text.contains(err), qPrintable(stderr_text));
}

void Test_files_from_anywhere::file_names_are_taken_from_the_working_folder()
{
    const Viewer_command_line parsed
        = command_line({"a.h5", "../b.h5", "/data/c.h5", "-platform", "xcb"}, "/home/lab/runs");
    QCOMPARE(parsed.outcome, Viewer_command_line::Outcome::run);
    QCOMPARE(parsed.files, (QStringList {"/home/lab/runs/a.h5", "/home/lab/b.h5", "/data/c.h5"}));
    QVERIFY(!parsed.new_instance);
}

void Test_files_from_anywhere::files_on_the_command_line_open()
{
    const QString first = write("first.h5");
    const QString second = write("second.h5");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    Viewer_start start(command_line({first, second}));
    QCOMPARE(start.start(), std::optional<int>());
    QVERIFY(start.window() && start.window()->isVisible());
    QVERIFY(traces_arrive(*start.window(), 2));
    QVERIFY(start.instance().profile().isEmpty());
}

// The program itself, started a second time with a file named from its working folder.
void Test_files_from_anywhere::a_second_start_hands_its_files_over()
{
    QVERIFY(!write("handed.h5").isEmpty());
    Viewer_start running(command_line({}));
    QCOMPARE(running.start(), std::optional<int>());
    MainWindow &window = *running.window();
    window.showMinimized();

    QProcess second;
    second.setWorkingDirectory(files.path());
    second.start(viewer, {"handed.h5"});
    // The running viewer answers from its event loop, which this wait keeps going.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, Event_wait::ms);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    QVERIFY(traces_arrive(window, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized(), Event_wait::ms);
}

void Test_files_from_anywhere::a_foreign_file_at_the_socket_is_refused()
{
    Single_instance probe;
    const QString path = probe.socket_path(QStringLiteral("trap"));
    QVERIFY(!path.isEmpty());
    QFile trap(path);
    QVERIFY(trap.open(QIODevice::WriteOnly));
    trap.write("not a socket");
    trap.close();

    Single_instance instance;
    QCOMPARE(instance.start(QStringLiteral("trap"), {}), Single_instance::Start::failed);
    QVERIFY2(instance.failure().contains(QStringLiteral("not a socket")),
        qPrintable(instance.failure()));
    // Left as it was: the viewer removes only sockets of its own.
    QVERIFY(trap.open(QIODevice::ReadOnly));
    QCOMPARE(trap.readAll(), QByteArray("not a socket"));
}

void Test_files_from_anywhere::a_new_instance_has_a_profile_of_its_own()
{
    Viewer_start first(command_line({}));
    QCOMPARE(first.start(), std::optional<int>());
    const QString default_store = QSettings().fileName();
    Viewer_start second(command_line({"--new-instance"}));
    QCOMPARE(second.start(), std::optional<int>());
    QCOMPARE(second.instance().profile(), QString("2"));
    QVERIFY(second.window()->windowTitle().endsWith(QStringLiteral("(2)")));
    // Every settings store of this process is the profile's from now on.
    QVERIFY(QSettings().fileName() != default_store);
    QVERIFY(QSettings().fileName().contains(QStringLiteral("/profiles/2/")));
    use_settings_profile({});
}

void Test_files_from_anywhere::dropped_recordings_open()
{
    const QString path = write("dropped.h5");
    QVERIFY(!path.isEmpty());
    Window_fixture window;
    QVERIFY(window.exposed());
    QVERIFY(window.acceptDrops());

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(files.filePath("notes.txt"))});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &refused);
    QVERIFY(!refused.isAccepted());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(traces_arrive(window, 1));
}

QTEST_MAIN(Test_files_from_anywhere)
#include "test_files_from_anywhere.moc"
