#pragma once

#include "dcct_data.h"

#include <QDialog>

class Dcct_thread;

// A unit's error and alarm indicators, with the reset of both.
class Dialog_status : public QDialog
{
    Q_OBJECT

public:
    Dialog_status(Dcct_thread *thread, QWidget *parent = nullptr);
    ~Dialog_status() override;

    void hide_reset_button();
    void show_reset_button();

public slots:
    void update_data_status_dialog(Dcct_data data);

private:
    Dcct_thread *thread;
};
