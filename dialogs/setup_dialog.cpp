#include "setup_dialog.h"

#include "dcct_thread.h"

Setup_dialog::Setup_dialog(Dcct_thread *thread, QWidget *parent) : QDialog(parent), thread(thread)
{ }

Setup_dialog::~Setup_dialog() = default;

void Setup_dialog::update_status_conf_dialog(Dcct_data) { }

void Setup_dialog::update_file_read_dialog(Dcct_data) { }
