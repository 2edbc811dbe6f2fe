// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/monitor.h"
#include "ui_monitor.h"

#include "dialogs/unit_text.h"
#include "link/sample_batch.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int designed_width = 350;
// The widest text the 'g' format with six digits gives for a double.
const QString widest_reading = QStringLiteral("-8.88888e+308");
// Window heights with none, one or both temperature rows shown.
constexpr int heights[] = {65, 95, 140};

QString reading_text(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// The width the form was designed for assumes its named font; with whatever font stands in for
// it, the captions and the widest reading must still fit side by side.
int Monitor::fitting_width()
{
    int caption_width = 0;
    for (QLabel *caption : {ui->label_curr, ui->label_head, ui->label_ext}) {
        const int needed = caption->fontMetrics().horizontalAdvance(caption->text())
            + 2 * (caption->frameWidth() + caption->margin()) + 4;
        caption_width = std::max({caption_width, needed, caption->minimumWidth()});
    }
    for (QLabel *caption : {ui->label_curr, ui->label_head, ui->label_ext})
        caption->setFixedWidth(caption_width);
    int value_width = 0;
    for (QLabel *value : {ui->label_current, ui->label_head_temp, ui->label_ext_temp}) {
        value_width = std::max(value_width,
            value->fontMetrics().horizontalAdvance(widest_reading)
                + 2 * (value->frameWidth() + value->margin()) + 4);
        value->setMinimumWidth(value_width);
    }
    const QMargins margins = ui->formLayout->contentsMargins();
    const int spacing = std::max(0, ui->formLayout->horizontalSpacing());
    return std::max(
        designed_width, margins.left() + caption_width + spacing + value_width + margins.right());
}

Monitor::Monitor(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Monitor>())
{
    ui->setupUi(this);
    Unit_text::make_labels_plain(this);
    monitor_width = fitting_width();
    setMinimumWidth(monitor_width);
    setMaximumWidth(monitor_width);
    resize(monitor_width, height());
}

Monitor::~Monitor() = default;

void Monitor::update_data_mon_dialog(const Dcct_data &data)
{
    show_reading(data.korvex_name, data.acq_type, data.current, data.head_temp, data.ext_temp);
}

void Monitor::take_batch(const Sample_batch &batch)
{
    if (batch.isEmpty())
        return;
    show_reading(batch.unit_name, batch.acq_type, batch.current.last(),
        batch.head_temp.isEmpty() ? 0.0 : batch.head_temp.last(),
        batch.ext_temp.isEmpty() ? 0.0 : batch.ext_temp.last());
}

void Monitor::show_reading(
    const QString &name, quint32 acq_type, double current, double head_temp, double ext_temp)
{
    ui->label_current->setText(reading_text(current));
    unit_name = name;
    link_down = false;
    show_title();

    // The unit's channel set only has meaning up to 7; beyond it no temperature is delivered.
    const quint32 channels = acq_type <= 7 ? acq_type : 0;
    const bool head = channels & Channel::head;
    const bool ext = channels & Channel::ext;
    ui->label_head->setVisible(head);
    ui->label_head_temp->setVisible(head);
    ui->label_ext->setVisible(ext);
    ui->label_ext_temp->setVisible(ext);
    if (head)
        ui->label_head_temp->setText(reading_text(head_temp));
    if (ext)
        ui->label_ext_temp->setText(reading_text(ext_temp));
    resize(monitor_width, heights[int(head) + int(ext)]);
}

void Monitor::link_changed(Connection_code, bool connected)
{
    link_down = !connected;
    show_title();
}

void Monitor::show_title()
{
    if (unit_name.isNull())
        return;
    // Distinct from the same unit's status window.
    setWindowTitle(Unit_text::title(unit_name)
        + (link_down ? QStringLiteral(" Monitor - disconnected") : QStringLiteral(" Monitor")));
}
