#include "monitor.h"

Monitor::Monitor(QWidget *parent) : QDialog(parent) { }

Monitor::~Monitor() = default;

void Monitor::update_data_mon_dialog(Dcct_data) { }
