// SPDX-License-Identifier: GPL-3.0-or-later
// A program counts as the system's package only where dpkg's file list of the package names it.
#include "app/package_origin.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class Test_package_origin : public QObject
{
    Q_OBJECT

private slots:
    void named_in_the_package_list_data();
    void named_in_the_package_list();
};

void Test_package_origin::named_in_the_package_list_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("packaged");
    // clang-format off
    QTest::newRow("listed") << "/.\n/usr\n/usr/bin\nPROGRAM\n/usr/bin/korvex-cli\n" << true;
    QTest::newRow("listed through a link") << "LINK\n" << true;
    QTest::newRow("another program") << "/usr/bin/korvex-cli\n" << false;
    QTest::newRow("empty list") << "" << false;
    QTest::newRow("no list") << "-" << false;
    // clang-format on
}

void Test_package_origin::named_in_the_package_list()
{
    QFETCH(QString, list);
    QFETCH(bool, packaged);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath("korvex-viewer");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(program, dir.filePath("link")));
    QVERIFY(QDir().mkdir(dir.filePath("info")));
    if (list != "-") {
        QFile names(dir.filePath("info/korvex-viewer.list"));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write(QString(list)
                        .replace("PROGRAM", program)
                        .replace("LINK", dir.filePath("link"))
                        .toLocal8Bit());
    }
    QCOMPARE(installed_by_package_manager(program, dir.filePath("info")), packaged);
}

QTEST_GUILESS_MAIN(Test_package_origin)
#include "test_package_origin.moc"
