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
    auto renew = [](QTranslator *&translator) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        translator = new QTranslator(QCoreApplication::instance());
        return translator;
    };
    QTranslator *qt = renew(qt_texts);
    QTranslator *own = renew(own_texts);
    // Qt's own texts: the buttons of boxes, the file dialog.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString qt_folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString qt_folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), qt_folder))
        QCoreApplication::installTranslator(qt);
    if (own->load(locale, QStringLiteral("korvex"), QStringLiteral("_"),
            QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(own);
}
