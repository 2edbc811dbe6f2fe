// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/head_model.h"
#include "dialogs/sd_file_entry.h"
#include "dialogs/sd_file_writer.h"
#include "dialogs/setup_arguments.h"
#include "tests/support/closed_folder.h"
#include "tests/support/fifo_target.h"
#include "tests/support/read_only_mount.h"

#include <QTemporaryDir>
#include <QtTest>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

// The texts the setup dialog sends and shows, and the way back from the SD list entries.
class Test_setup_texts : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void head_models_data();
    void head_models();
    void sd_entries_data();
    void sd_entries();
    void proposed_names_data();
    void proposed_names();
    void saved_file_has_no_carriage_returns();
    void saved_file_holds_the_units_bytes_data();
    void saved_file_holds_the_units_bytes();
    void special_targets_are_refused_data();
    void special_targets_are_refused();
    void read_only_file_system_gives_its_reason();
};

void Test_setup_texts::numbers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("general 100") << "general" << 100.0 << 0 << "100";
    QTest::newRow("general -2.5") << "general" << -2.5 << 0 << "-2.5";
    QTest::newRow("general six digits") << "general" << 1234.5678 << 0 << "1234.57";
    QTest::newRow("general small") << "general" << 0.00001 << 0 << "1e-05";
    QTest::newRow("general frequency") << "general" << 0.1 << 0 << "0.1";
    QTest::newRow("fixed gain") << "fixed" << 1000.0 << 6 << "1000.000000";
    QTest::newRow("fixed reference") << "fixed" << -100.0 << 9 << "-100.000000000";
    QTest::newRow("shown limit") << "shown" << 1199.999 << 3 << "1199.999";
    QTest::newRow("shown whole") << "shown" << 100.0 << 3 << "100";
    QTest::newRow("shown negative") << "shown" << -2.5 << 3 << "-2.5";
    QTest::newRow("shown zero") << "shown" << -0.0001 << 3 << "0";
    QTest::newRow("shown rounded as the box") << "shown" << 10.0005 << 3 << "10.001";
    // clang-format on
}

void Test_setup_texts::numbers()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The operator's locale must not matter.
    QLocale::setDefault(QLocale(QLocale::German));
    QString made;
    if (format == "general")
        made = Setup_arguments::general_number(value);
    else if (format == "fixed")
        made = Setup_arguments::fixed_number(value, decimals);
    else
        made = Setup_arguments::shown_number(value, decimals);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(made, text);
}

void Test_setup_texts::head_models_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("prefix");

    // clang-format off
    QTest::newRow("code and serial") << "3 A1234" << 3 << "A1234" << "HX-300 X ";
    QTest::newRow("small head") << "0 B1" << 0 << "B1" << "HX-100-C XC ";
    QTest::newRow("largest") << "6 C2" << 6 << "C2" << "HX-1000 X ";
    QTest::newRow("placeholder") << "-" << 0 << "" << "HX-100-C XC ";
    QTest::newRow("unknown code") << "7 D3" << 7 << "D3" << "";
    QTest::newRow("negative code") << "-1 E4" << -1 << "E4" << "";
    QTest::newRow("code too large for any model") << "99999999999 x" << -1 << "x" << "";
    QTest::newRow("serial with blanks") << "4 SN 1234" << 4 << "SN 1234" << "HX-400 X ";
    // clang-format on
}

void Test_setup_texts::head_models()
{
    QFETCH(QString, reply);
    QFETCH(int, code);
    QFETCH(QString, serial);
    QFETCH(QString, prefix);
    const Head_model::Reading reading = Head_model::parse(reply);
    QCOMPARE(reading.code, code);
    QCOMPARE(reading.serial, serial);
    QCOMPARE(Head_model::modelPrefix(code), prefix);
}

void Test_setup_texts::sd_entries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("kb");

    // clang-format off
    QTest::newRow("lower-case extension") << "DATA01.txt" << 12595.0 << "DATA01.txt   Size: 12.3 kB" << 12.3;
    QTest::newRow("upper-case extension") << "LOG0001.TXT" << 2048.0 << "LOG0001.TXT   Size: 2.0 kB" << 2.0;
    QTest::newRow("size unknown") << "LOG0002.TXT" << -1.0 << "LOG0002.TXT   Size: ? kB" << 0.0;
    // Below a kilobyte the size is given in bytes.
    QTest::newRow("blank in the name") << "RUN 7.TXT" << 100.0 << "RUN 7.TXT   Size: 100 B" << 100.0 / 1024;
    QTest::newRow("no extension") << "README" << 0.0 << "README   Size: 0 B" << 0.0;
    QTest::newRow("just below a kilobyte") << "E.TXT" << 1023.0 << "E.TXT   Size: 1023 B" << 1023.0 / 1024;
    QTest::newRow("a kilobyte") << "K.TXT" << 1024.0 << "K.TXT   Size: 1.0 kB" << 1.0;
    // clang-format on
}

void Test_setup_texts::sd_entries()
{
    QFETCH(QString, name);
    QFETCH(double, bytes);
    QFETCH(QString, entry);
    QFETCH(double, kb);
    QCOMPARE(Sd_file_entry::text(name, bytes), entry);
    QCOMPARE(Sd_file_entry::file_name(entry), name);
    QCOMPARE(Sd_file_entry::size_kb(entry), kb);
}

void Test_setup_texts::proposed_names_data()
{
    QTest::addColumn<QString>("card_name");
    QTest::addColumn<QString>("proposed");

    // clang-format off
    QTest::newRow("plain") << "LOG0001.TXT" << "LOG0001.TXT";
    QTest::newRow("parent folders") << "../../.bashrc" << "bashrc";
    QTest::newRow("absolute") << "/etc/passwd" << "passwd";
    QTest::newRow("backslashes") << "..\\..\\boot.ini" << "boot.ini";
    QTest::newRow("reserved characters") << "A<B>C:D|E?F*G\"H.TXT" << "A_B_C_D_E_F_G_H.TXT";
    QTest::newRow("control characters") << QString("LOG\x01\t1.TXT") << "LOG__1.TXT";
    QTest::newRow("nothing left") << "../" << "sd-file.txt";
    // clang-format on
}

void Test_setup_texts::proposed_names()
{
    QFETCH(QString, card_name);
    QFETCH(QString, proposed);
    QCOMPARE(Sd_file_entry::proposed_file_name(card_name), proposed);
}

void Test_setup_texts::saved_file_has_no_carriage_returns()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("copy.txt");
    QCOMPARE(Sd_file_writer::write(path, {"first line\r\nsecond ", "part\r\n", "last"}), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("first line\nsecond part\nlast"));
    QVERIFY(!Sd_file_writer::write(folder.filePath("missing/copy.txt"), {"x"}).isEmpty());
}

void Test_setup_texts::saved_file_holds_the_units_bytes_data()
{
    QTest::addColumn<QByteArray>("locale_codec");
    // clang-format off
    QTest::newRow("UTF-8 locale") << QByteArray("UTF-8");
    QTest::newRow("Latin-1 locale") << QByteArray("ISO-8859-1");
    // clang-format on
}

void Test_setup_texts::saved_file_holds_the_units_bytes()
{
    QFETCH(QByteArray, locale_codec);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec *was = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(locale_codec));
#else
    if (locale_codec != "UTF-8")
        QSKIP("Qt 6 takes every locale's 8-bit text as UTF-8");
#endif
    // Each received byte arrives as one Latin-1 character: E9 alone, a UTF-8 degree sign, and
    // every byte above 0x7F.
    QByteArray unit_bytes("caf\xe9 21.5 \xc2\xb0"
                          "C\r\n");
    for (int byte = 0x80; byte <= 0xff; ++byte)
        unit_bytes.append(char(byte));
    const QString received = QString::fromLatin1(unit_bytes);
    QTemporaryDir folder;
    const QString path = folder.filePath("copy.txt");
    const QString error = Sd_file_writer::write(path, {received.left(7), received.mid(7)});
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(was);
#endif
    QCOMPARE(error, QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(unit_bytes).replace('\r', QByteArray()));
}

void Test_setup_texts::special_targets_are_refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("FIFO") << "fifo" << "it is a FIFO, not a regular file";
    QTest::newRow("device") << "device" << "it is a device, not a regular file";
    QTest::newRow("socket") << "socket" << "it is a socket, not a regular file";
    // clang-format on
}

// Each in a folder that takes no new file, where the copy would go into the target itself: a
// FIFO there held the writer in open() until a reader came.
void Test_setup_texts::special_targets_are_refused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath("copy.txt");
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<Fifo_target> fifo;
    int listening = -1;
    if (kind == "fifo") {
        fifo = std::make_unique<Fifo_target>(path);
        QVERIFY(fifo->made);
    } else if (kind == "device") {
        // The null device's numbers, in a folder of the test's own.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs the right to (CAP_MKNOD)");
    } else {
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        QVERIFY(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    }
    QString error;
    {
        Closed_folder closed(folder.path());
        QVERIFY(!closed.can_create());
        error = Sd_file_writer::write(path, {"a line\n"});
    }
    if (listening >= 0)
        ::close(listening);
    QCOMPARE(error, reason);
    if (fifo)
        QCOMPARE(fifo->bytes_read.load(), qint64(0));
    QVERIFY(!QFileInfo(path).isFile());
}

void Test_setup_texts::read_only_file_system_gives_its_reason()
{
    QTemporaryDir folder;
    Read_only_mount mount(folder.path(), "copy.txt", "the operator's older copy\n");
    if (!mount.mounted)
        QSKIP("mounting a file system needs the right to (CAP_SYS_ADMIN)");
    QCOMPARE(Sd_file_writer::write(mount.file_path, {"new"}), QString("Read-only file system"));
    QCOMPARE(Sd_file_writer::write(mount.folder + "/new.txt", {"new"}),
        QString("Read-only file system"));
    QFile file(mount.file_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the operator's older copy\n"));
}

QTEST_GUILESS_MAIN(Test_setup_texts)
#include "test_setup_texts.moc"
