// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

static void init_translation_resources()
{
    Q_INIT_RESOURCE(translations);
}

void install_translations(const QLocale &locale)
{
    static const bool loaded = (init_translation_resources(), true);
    Q_UNUSED(loaded)
    // Owned by the application object, which outlives every window.
    static QTranslator *qt_texts = nullptr;
    static QTranslator *own_texts = nullptr;
    for (QTranslator **translator : {&qt_texts, &own_texts}) {
        if (*translator) {
            QCoreApplication::removeTranslator(*translator);
            delete *translator;
        }
        *translator = new QTranslator(QCoreApplication::instance());
    }
    // Qt's own texts: the buttons of boxes, the file dialog.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString qt_folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString qt_folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    if (qt_texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), qt_folder))
        QCoreApplication::installTranslator(qt_texts);
    if (own_texts->load(locale, QStringLiteral("korvex"), QStringLiteral("_"),
            QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(own_texts);
}
