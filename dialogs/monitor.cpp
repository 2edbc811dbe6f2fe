#include "monitor.h"
#include "ui_monitor.h"

#include "sample_batch.h"

namespace {

constexpr int monitor_width = 350;
// Window heights with none, one or both temperature rows shown.
constexpr int heights[] = {65, 95, 140};

QString reading_text(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

Monitor::Monitor(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Monitor>())
{
    ui->setupUi(this);
}

Monitor::~Monitor() = default;

void Monitor::update_data_mon_dialog(Dcct_data data)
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
    setWindowTitle(name);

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
