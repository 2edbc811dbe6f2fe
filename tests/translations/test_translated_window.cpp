// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the system's language: the program's own texts and Qt's (the buttons of a
// box). The test runs once per language, with LANG and LC_ALL set by its registration.
#include "app/loss_questions.h"
#include "tests/app/window_fixture.h"
#include "tests/support/event_waits.h"
#include "translations/translations.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace window_driver;

namespace {

struct Expected
{
    QString units_menu;
    QString open_recording;
    QString add_new;
    QString box_title;
    QString box_text;
    QString cancel; // Qt's own
    QString quit;
};

Expected expected_for(QLocale::Language language)
{
    if (language == QLocale::German)
        return {"&Geräte", "Aufzeichnung ö&ffnen...", "Neu hinzufügen", "Verbindungsfehler",
            "Zuerst mit dem KORVEX verbinden", "Abbrechen", "KORVEX Viewer beenden"};
    return {"&Appareils", "&Ouvrir un enregistrement...", "Ajouter", "Erreur de connexion",
        "Connectez-vous d’abord au KORVEX", "Annuler", "Quitter KORVEX Viewer"};
}

// The first modal box shown: its title, text and the face of its Cancel button; then cancels.
struct Box_seen
{
    QString title;
    QString text;
    QString cancel;
};

void read_next_box(Box_seen &seen)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
            seen.cancel = cancel->text();
        box->reject();
    });
    timer->start(10);
}

} // namespace

class Test_translated_window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { forget_remembered_rows(); }
    void menus_and_rows_are_translated();
    void boxes_are_translated_with_qt_own_buttons();

private:
    Expected expected;
};

void Test_translated_window::initTestCase()
{
    switch_off_update_checks();
    const QLocale::Language language = QLocale::system().language();
    QVERIFY2(language == QLocale::German || language == QLocale::French,
        qPrintable(QLocale::system().name()));
    expected = expected_for(language);
    install_translations();
}

void Test_translated_window::menus_and_rows_are_translated()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    QCOMPARE(window.findChild<QMenu *>("menuUnits")->title(), expected.units_menu);
    QCOMPARE(window.findChild<QAction *>("actionOpen_Recording")->text(), expected.open_recording);
    QCOMPARE(button(window, 0, Column::address)->text(), expected.add_new);
    // The names of the system stay as they are.
    QCOMPARE(window.findChild<QMenu *>("menuFile")->title(), QString("&KORVEX-Viewer"));
}

void Test_translated_window::boxes_are_translated_with_qt_own_buttons()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    QCOMPARE(add_row(window, {false, QStringLiteral("127.0.67.1")}), 0);
    Box_seen seen;
    read_next_box(seen);
    button(window, 0, Column::setup)->click();
    QCOMPARE(seen.title, expected.box_title);
    QCOMPARE(seen.text, expected.box_text);

    // A question, with Qt's own Cancel button.
    Box_seen question;
    read_next_box(question);
    QVERIFY(!Loss_questions::confirm_quit(&window, {QStringLiteral("KORVEX 7 (127.0.67.1)")}));
    QCOMPARE(question.title, expected.quit);
    QVERIFY2(question.text.contains("KORVEX 7 (127.0.67.1)"), qPrintable(question.text));
    QCOMPARE(question.cancel, expected.cancel);
}

QTEST_MAIN(Test_translated_window)
#include "test_translated_window.moc"
