#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include "resources.h"

#include "version.h"

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    load_korvex_resources();
    ui->setupUi(this);

    about_text += QStringLiteral("<h2><strong>&lt;name&gt; v&lt;version&gt;</strong></h2>");
    about_text += QStringLiteral(
        "<p>Operating software for KORVEX DCCT readout units: connection, configuration, "
        "live current and temperature traces, SD-card transfer.<br>"
        "Copyright &copy; &lt;date&gt; Halvorn Instruments Ltd. All rights reserved.</p>");
    about_text += QStringLiteral(
        "<p><strong>Halvorn Instruments Ltd.</strong><br>"
        "<strong><a href=\"https://www.halvorn.example.com\">www.halvorn.example.com</a></strong>"
        "<br><a href=\"mailto:info@halvorn.example.com?subject=KORVEX%20Viewer\">"
        "info@halvorn.example.com</a><br></p>");
    about_text += QStringLiteral(
        "<p>&lt;name&gt; is provided to the owners of KORVEX units free of charge and as is, "
        "without warranty of any kind. It may be copied and installed on any number of "
        "computers used to operate KORVEX units; it may not be sold or modified. In no event "
        "shall Halvorn Instruments Ltd. be liable for any damage arising from its use.</p>");

    about_text.replace(QStringLiteral("&lt;version&gt;"), QString::fromLatin1(korvex_version));
    about_text.replace(QStringLiteral("&lt;date&gt;"), QStringLiteral("2020"));
    about_text.replace(QStringLiteral("&lt;name&gt;"), QStringLiteral("KORVEX Viewer"));

    ui->textBrowser->setOpenExternalLinks(true);
    ui->textBrowser->setHtml(about_text);
}

AboutDialog::~AboutDialog()
{
    // Frees only the generated holder of widget pointers; the widgets themselves are children of
    // the dialog and are deleted by QWidget's destructor.
    delete ui;
}
