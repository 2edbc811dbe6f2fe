// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextDocument>

// Finds the labels and buttons of a window whose text is wider than the room
// the widget gives it: the text an operator sees cut off.
namespace text_fit {

// What is drawn of a text with mnemonics: "&&" is one '&', a single '&' is none.
inline QString shown_text(const QString &text)
{
    // "Save && E&xit" becomes "Save & Exit".
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the '&' and then takes the next character whatever it is, so "&&" leaves one '&'.
        // A single '&' at the very end has nothing after it and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The width in pixels the text needs without wrapping: rich text is laid out as HTML, plain text
// is as wide as its widest line.
inline int text_width(const QWidget *widget, const QString &text, bool rich)
{
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(widget->font());
        // The document's default margin would otherwise be counted as part of the text.
        document.setDocumentMargin(0);
        document.setHtml(text);
        // Rounded up, so that a part of a pixel counts: 80.2 needs 81.
        return qCeil(document.idealWidth());
    }
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

inline QString describe(const QWidget *widget, const QString &text, int needed, int room)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
        .arg(widget->objectName(), text)
        .arg(needed)
        .arg(room);
}

inline void check_label(const QLabel *label, QStringList &clipped)
{
    // A wrapping label breaks its text into lines instead of needing the full width, so this
    // measure does not apply to it.
    if (label->text().isEmpty() || label->wordWrap())
        return;
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const QString text = rich ? label->text() : shown_text(label->text());
    // A negative indent means none was set and counts as 0. With a contents width of 100, margin 2
    // and indent -1, 96 pixels remain: a text of 96 fits, one of 97 is reported.
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
    const int needed = text_width(label, text, rich);
    if (needed > room)
        clipped << describe(label, text, needed, room);
}

inline void check_button(const QAbstractButton *button, QStringList &clipped)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The style gives check boxes and radio buttons a different text area from push buttons, as
    // their indicator takes room. Other kinds, such as tool buttons, are not checked.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton *>(button))
        return;
    int room = button->style()->subElementRect(contents, &option, button).width();
    // The icon and a gap of 4 share the room with the text: 80 pixels with an icon 16 wide leave
    // 60.
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    const QString text = shown_text(button->text());
    const int needed = text_width(button, text, false);
    if (needed > room)
        clipped << describe(button, text, needed, room);
}

// Every label and button of top that is shown now.
inline QStringList clipped_texts(const QWidget *top)
{
    // Hidden widgets are passed over, so a window with tab pages has to be checked once per page,
    // as check_window does.
    QStringList clipped;
    for (const QLabel *label : top->findChildren<QLabel *>())
        if (label->isVisible())
            check_label(label, clipped);
    for (const QAbstractButton *button : top->findChildren<QAbstractButton *>())
        if (button->isVisible())
            check_button(button, clipped);
    return clipped;
}

} // namespace text_fit
