// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/about_dialog.h"
#include "dialogs/change_log.h"

#include "tests/support/url_recorder.h"

#include "tests/support/event_waits.h"
#include <QDesktopServices>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

class Test_info_dialogs : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void about_box_names_the_program();
    void about_box_gives_the_licences();
    void about_links_open_with_the_system_handler_data();
    void about_links_open_with_the_system_handler();
    void changelog_is_shown_literally();
    void changelog_entries_have_the_house_form();
};

void Test_info_dialogs::forms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    // clang-format off
    QTest::newRow("about") << "AboutDialog" << QSize(650, 500) << "About";
    QTest::newRow("changelog") << "ChangeLog" << QSize(860, 598) << "Changelog";
    // clang-format on
}

void Test_info_dialogs::forms()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, title);
    QScopedPointer<QDialog> dialog(
        name == "AboutDialog" ? static_cast<QDialog *>(new AboutDialog) : new ChangeLog);
    QCOMPARE(dialog->objectName(), name);
    QCOMPARE(dialog->size(), size);
    QCOMPARE(dialog->windowTitle(), title);
    QVERIFY(!dialog->isModal());

    auto *logo = dialog->findChild<QLabel *>("Halvorn_logo");
    QVERIFY(logo);
    QCOMPARE(logo->minimumSize(), QSize(295, 89));
    QCOMPARE(logo->maximumSize(), QSize(295, 89));
    QVERIFY(logo->hasScaledContents());
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(logo->text().isEmpty());
    QVERIFY(dialog->findChild<QTextBrowser *>("textBrowser"));
}

void Test_info_dialogs::about_box_names_the_program()
{
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about, Event_wait::ms));
    const QString shown = about.findChild<QTextBrowser *>("textBrowser")->toPlainText();
    QVERIFY2(shown.startsWith("KORVEX Viewer v2.0.0\n"), qPrintable(shown));
    for (const char *placeholder : {"<name>", "<version>", "<date>", "&lt;", "&gt;"})
        QVERIFY2(!shown.contains(placeholder), placeholder);
    QVERIFY(shown.contains("2020"));
}

void Test_info_dialogs::about_box_gives_the_licences()
{
    AboutDialog about;
    const QString shown = about.findChild<QTextBrowser *>("textBrowser")->toPlainText();
    QVERIFY2(!shown.contains("All rights reserved"), qPrintable(shown));
    const int own = shown.indexOf("GNU General Public License as published by the Free Software "
                                  "Foundation, either version 3 of the License, or (at your "
                                  "option) any later version");
    const int qt = shown.indexOf(
        QRegularExpression("Qt " + QRegularExpression::escape(qVersion()) + " .* \\(LGPL-3.0\\)"));
    const int plot = shown.indexOf(
        QRegularExpression("QCustomPlot 2\\.\\d+\\.\\d+ .* \\(GPL-3.0-or-later\\)"));
    QVERIFY2(own > 0 && qt > own && plot > qt, qPrintable(shown));
}

void Test_info_dialogs::about_links_open_with_the_system_handler_data()
{
    QTest::addColumn<QString>("scheme");
    // clang-format off
    QTest::newRow("web site") << "https";
    QTest::newRow("mail") << "mailto";
    // clang-format on
}

void Test_info_dialogs::about_links_open_with_the_system_handler()
{
    QFETCH(QString, scheme);
    Url_recorder recorder;
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about, Event_wait::ms));
    auto *browser = about.findChild<QTextBrowser *>("textBrowser");

    // Find the link's anchor in the document and click in its middle.
    QTextCursor cursor(browser->document());
    QPoint link_point;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref().startsWith(scheme + ":")) {
                cursor.setPosition(fragment.position() + fragment.length() / 2);
                link_point = browser->cursorRect(cursor).center();
            }
        }
    }
    QVERIFY(!link_point.isNull());
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, link_point);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.opened.size(), 1, Event_wait::ms);
    QCOMPARE(recorder.opened[0].scheme(), scheme);
    QDesktopServices::unsetUrlHandler(scheme);
}

void Test_info_dialogs::changelog_is_shown_literally()
{
    ChangeLog log;
    const QString shown = log.findChild<QTextBrowser *>("textBrowser")->toPlainText();
    QVERIFY(shown.contains("#######################\n## [2.0.0] - "));
    QVERIFY(shown.contains("\n### Added\n- "));
    QCOMPARE(shown, ChangeLog::text());
}

void Test_info_dialogs::changelog_entries_have_the_house_form()
{
    const QString text = ChangeLog::text();
    QVERIFY(text.startsWith('\n'));
    QVERIFY(text.endsWith(".\n"));

    const QStringList entries = text.mid(1).chopped(1).split("\n\n\n");
    QCOMPARE(entries.size(), 14);

    const QRegularExpression version_line(
        R"(^## \[(\d+)\.(\d+)\.(\d+)\] - (0?[1-9]|[12][0-9]|3[01])/(0[1-9]|1[0-2])/(\d{4})$)");
    const QRegularExpression heading(R"(^### (Added|Fixed|Updated|Updates)$)");
    QStringList versions;
    for (const QString &entry : entries) {
        const QStringList sections = entry.split("\n\n");
        const QStringList head = sections.first().split('\n');
        QCOMPARE(head.value(0), QString(23, '#'));
        const auto match = version_line.match(head.value(1));
        QVERIFY2(match.hasMatch(), qPrintable(head.value(1)));
        versions << QStringLiteral("%1.%2.%3")
                        .arg(match.captured(1), match.captured(2), match.captured(3));
        for (int s = 0; s < sections.size(); ++s) {
            QStringList lines = sections[s].split('\n');
            if (s == 0)
                lines = lines.mid(2);
            QVERIFY2(heading.match(lines.value(0)).hasMatch(), qPrintable(lines.value(0)));
            QVERIFY(lines.size() >= 2);
            for (int i = 1; i < lines.size(); ++i) {
                QVERIFY2(lines[i].startsWith("- "), qPrintable(lines[i]));
                const QChar end = i + 1 == lines.size() ? '.' : ';';
                QVERIFY2(lines[i].endsWith(end), qPrintable(lines[i]));
            }
        }
    }
    QCOMPARE(versions.first(), QString("2.0.0"));
    QCOMPARE(versions.last(), QString("1.0.21"));
    // Newest first: every version is older than the one above it.
    for (int i = 1; i < versions.size(); ++i)
        QVERIFY(
            QVersionNumber::fromString(versions[i]) < QVersionNumber::fromString(versions[i - 1]));
}

QTEST_MAIN(Test_info_dialogs)
#include "test_info_dialogs.moc"
