#pragma once

#include "dcct_data.h"

#include <QDialog>

class Dcct_thread;

// A connected, idle unit's settings: read back when it opens, applied button by button.
class Setup_dialog : public QDialog
{
    Q_OBJECT

public:
    Setup_dialog(Dcct_thread *thread, QWidget *parent = nullptr);
    ~Setup_dialog() override;

public slots:
    void update_status_conf_dialog(Dcct_data data);
    void update_file_read_dialog(Dcct_data data);

private:
    Dcct_thread *thread;
};
