// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/updates.h"

#include "settings/viewer_settings.h"
#include "update/check_updates_thread.h"
#include "update/tool_trust.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>

namespace {

// Asked for at each box: the translation is in place only once the program runs.
QString title()
{
    return Updates::tr("Updates");
}

bool is_web_page(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The address comes from the settings: anything but a web page is left without a link.
QString repository_link(const QUrl &url)
{
    if (!is_web_page(url))
        return Updates::tr("Halvorn repository");
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
            Updates::tr("Halvorn repository").toHtmlEscaped());
}

QString process_error_text(int error)
{
    switch (error) {
    case QProcess::FailedToStart:
        return Updates::tr("The process failed to start. Either the invoked program is missing, "
                           "or you may have insufficient permissions to invoke the program.");
    case QProcess::Crashed:
        return Updates::tr("The process crashed some time after starting successfully.");
    case QProcess::Timedout:
        return Updates::tr("Timeout.");
    case QProcess::ReadError:
        return Updates::tr("An error occurred when attempting to read from the process. "
                           "For example, the process may not be running.");
    case QProcess::WriteError:
        return Updates::tr("An error occurred when attempting to write to the process. "
                           "For example, the process may not be running, or it may have closed "
                           "its input channel.");
    default:
        return Updates::tr("Unknown error, code error %1").arg(error);
    }
}

// The reason follows the sentence before it with a blank of its own.
QString process_error_reason(int error)
{
    return QLatin1Char(' ') + process_error_text(error);
}

} // namespace

Updates::Updates(QWidget *main_window)
    : QObject(main_window), main_window(main_window), tool_path(installed_tool_path()),
      check_timeout_ms(CheckUpdatesThread::default_timeout_ms)
{ }

Updates::~Updates()
{
    // A check may still be waiting for the tool; it must end before its
    // thread object goes away with this one.
    const auto checks = findChildren<CheckUpdatesThread *>();
    // All threads are told to stop before the first wait, so their shutdowns overlap: three checks
    // polling in 100 ms slices notice it together instead of adding up to 300 ms.
    for (CheckUpdatesThread *check : checks)
        check->requestInterruption();
    for (CheckUpdatesThread *check : checks)
        check->wait();
}

QString Updates::maintenance_tool_file_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("maintenancetool.exe");
#else
    return QStringLiteral("maintenancetool");
#endif
}

QString Updates::installed_tool_path()
{
    const QDir dir(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")));
    // canonicalFilePath() returns an empty string when the file does not exist, and checkUpdates()
    // relies on that to detect a missing tool. With the program in /opt/app/bin, the file looked
    // for is /opt/app/maintenancetool.
    return QFileInfo(dir.filePath(maintenance_tool_file_name())).canonicalFilePath();
}

void Updates::checkUpdates(bool isAutomaticUpdatesEnabled, bool isAtStartup)
{
    if (!isAutomaticUpdatesEnabled)
        return;
    if (tool_path.isEmpty()) {
        show_critical(tr("Cannot start maintancetool %1, please reinstall the application with "
                         "ONLINE or OFFLINE installer from %2 and if the issue persists contact "
                         "the support.")
                          .arg(tool_path.toHtmlEscaped(),
                              repository_link(Viewer_settings().repository_page())),
            Qt::RichText);
        return;
    }
    if (!tool_may_run())
        return;
    auto *check = new CheckUpdatesThread(
        tool_path, {QStringLiteral("--checkupdates")}, isAtStartup, check_timeout_ms, this);
    connect(check, &CheckUpdatesThread::resultReady, this, &Updates::checkResult);
    connect(check, &QThread::finished, check, &QObject::deleteLater);
    check->start();
}

void Updates::checkResult(int error, QByteArray data, bool isAtStartup)
{
    if (error != QProcess::UnknownError) {
        show_critical(tr("Error calling maintenancetool ") + tool_path + QStringLiteral(". ")
                + process_error_reason(error),
            Qt::PlainText);
        return;
    }
    const int nul = data.indexOf('\0');
    const QByteArray output = nul < 0 ? data : data.left(nul);
    if (output.contains("<updates>")) {
        offer_update();
    } else if (!isAtStartup) {
        QMessageBox::information(
            main_window, title(), tr("No updates available."), QMessageBox::Ok);
    }
}

void Updates::offer_update()
{
    const auto answer = QMessageBox::information(main_window, title(),
        tr("There are updates, would you like to upgrade (the application will be "
           "closed)?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !tool_may_run())
        return;
    if (QProcess::startDetached(tool_path, {QStringLiteral("--updater")})) {
        QCoreApplication::quit();
        return;
    }
    show_critical(tr("The maintancetool is installed properly but an error occurs, check if you "
                     "have access permission and if %1 is reachable (i.e. firewall or proxy is "
                     "blocking it) and try again later; if the issue persists contact the "
                     "support.")
                      .arg(repository_link(Viewer_settings().repository_root_page())),
        Qt::RichText);
}

bool Updates::tool_may_run()
{
    const QString refusal = Tool_trust::refusal(tool_path);
    if (refusal.isEmpty())
        return true;
    show_critical(tr("The maintenance tool is not run: %1, so anyone could have put "
                     "it there. Reinstall the application in a folder of your own.")
                      .arg(refusal),
        Qt::PlainText);
    return false;
}

void Updates::open_repository_page()
{
    const QUrl page = Viewer_settings().repository_page();
    if (is_web_page(page)) {
        QDesktopServices::openUrl(page);
        return;
    }
    show_critical(tr("The update page %1 is not opened: only https: addresses are.")
                      .arg(page.toDisplayString()),
        Qt::PlainText);
}

void Updates::show_critical(const QString &text, Qt::TextFormat format)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, main_window);
    box.setTextFormat(format);
    if (format == Qt::RichText)
        box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    box.exec();
}
