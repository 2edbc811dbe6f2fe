#include "monitor.h"
#include "ui_monitor.h"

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
    ui->label_current->setText(reading_text(data.current));
    setWindowTitle(data.korvex_name);

    // The unit's channel set only has meaning up to 7; beyond it no temperature is delivered.
    const quint32 channels = data.acq_type <= 7 ? data.acq_type : 0;
    const bool head = channels & Channel::head;
    const bool ext = channels & Channel::ext;
    ui->label_head->setVisible(head);
    ui->label_head_temp->setVisible(head);
    ui->label_ext->setVisible(ext);
    ui->label_ext_temp->setVisible(ext);
    if (head)
        ui->label_head_temp->setText(reading_text(data.head_temp));
    if (ext)
        ui->label_ext_temp->setText(reading_text(data.ext_temp));
    resize(monitor_width, heights[int(head) + int(ext)]);
}
