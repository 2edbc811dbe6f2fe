#include "dialog_status.h"

#include "dcct_thread.h"

Dialog_status::Dialog_status(Dcct_thread *thread, QWidget *parent) : QDialog(parent), thread(thread)
{ }

Dialog_status::~Dialog_status() = default;

void Dialog_status::hide_reset_button() { }

void Dialog_status::show_reset_button() { }

void Dialog_status::update_data_status_dialog(Dcct_data) { }
