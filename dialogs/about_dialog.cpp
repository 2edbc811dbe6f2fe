// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/about_dialog.h"
#include "ui_about_dialog.h"

#include "resources/resources.h"

#include "resources/version.h"

#include <qcustomplot.h>

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    load_korvex_resources();
    ui->setupUi(this);

    about_text += QStringLiteral("<h2><strong>&lt;name&gt; v&lt;version&gt;</strong></h2>");
    about_text
        += tr("<p>Operating software for KORVEX DCCT readout units: connection, configuration, "
              "live current and temperature traces, SD-card transfer.<br>"
              "Copyright &copy; &lt;date&gt; Halvorn Instruments Ltd.</p>");
    about_text += QStringLiteral(
        "<p><strong>Halvorn Instruments Ltd.</strong><br>"
        "<strong><a href=\"https://www.halvorn.example.com\">www.halvorn.example.com</a></strong>"
        "<br><a href=\"mailto:info@halvorn.example.com?subject=KORVEX%20Viewer\">"
        "info@halvorn.example.com</a><br></p>");
    about_text += tr(
        "<p>&lt;name&gt; is free software: you can redistribute it and/or modify it under the "
        "terms of the GNU General Public License as published by the Free Software Foundation, "
        "either version 3 of the License, or (at your option) any later version. It is "
        "distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even "
        "the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the "
        "GNU General Public License for more details.</p>");
    // The libraries the program is built on, below the program's own terms. The address block
    // and the names in it read the same in every language.
    about_text
        += tr("<p>Third-party libraries:<br>"
              "Qt &lt;qt-version&gt; &ndash; The Qt Company Ltd. and other contributors, under the "
              "GNU Lesser General Public License version 3 (LGPL-3.0)<br>"
              "QCustomPlot &lt;qcp-version&gt; &ndash; Emanuel Eichhammer, under the GNU General "
              "Public License version 3 or later (GPL-3.0-or-later)</p>");
    about_text.replace(QStringLiteral("&lt;qt-version&gt;"), QString::fromLatin1(qVersion()));
    about_text.replace(
        QStringLiteral("&lt;qcp-version&gt;"), QStringLiteral(QCUSTOMPLOT_VERSION_STR));

    about_text.replace(QStringLiteral("&lt;version&gt;"), QString::fromLatin1(korvex_version));
    about_text.replace(QStringLiteral("&lt;date&gt;"), QStringLiteral("2020"));
    about_text.replace(QStringLiteral("&lt;name&gt;"), QStringLiteral("KORVEX Viewer"));

    ui->textBrowser->setOpenExternalLinks(true);
    ui->textBrowser->setHtml(about_text);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}
