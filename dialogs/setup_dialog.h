// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/catalogue.h"
#include "link/connection_code.h"
#include "link/dcct_data.h"

#include <QDialog>
#include <QHash>
#include <QMap>

#include <functional>
#include <initializer_list>
#include <memory>

class Dcct_thread;
class Dialog_password;
class QTimer;
class Sd_card_tab;
class Setup_readback;
namespace Ui {
class Setup_dialog;
}

// A connected, idle unit's settings: read back when it opens, applied button by button. Every
// request goes through the unit's command queue; answers come back as record copies.
class Setup_dialog : public QDialog
{
    Q_OBJECT

public:
    Setup_dialog(Dcct_thread *unit, QWidget *parent = nullptr);
    ~Setup_dialog() override;

    // Closing with settings edited but not applied asks whether to drop them.
    void reject() override;

    // The last progress estimate, for the curious (and the tests).
    int progress_estimate_ms() const { return estimateMs; }

public slots:
    void update_status_conf_dialog(const Dcct_data &data);
    void update_file_read_dialog(const Dcct_data &data);

private slots:
    void link_changed(Connection_code code, bool connected);
    void progress_bar_update();
    void sd_read_progress(qint64 received, qint64 expected);
    void toggle_datalogger(bool);
    void toggle_trigger(bool);
    void toggle_alarm(bool);
    void ask_for_unmount(bool);
    void chack_ts_value();
    void on_pushButton_refresh_clicked();
    void on_pushButton_save_name_clicked();
    void on_pushButton_apply_date_clicked();
    void on_pushButton_apply_time_clicked();
    void on_pushButton_apply_mode_clicked();
    void on_pushButton_apply_alarm_clicked();
    void on_pushButton_apply_triger_clicked();
    void on_pushButton_apply_cal_clicked();
    void on_pushButton_zero_offset_clicked();
    void on_pushButton_zero_offset_2_clicked();
    void on_pushButton_apply_gain_pos_clicked();
    void on_pushButton_apply_gain_neg_clicked();
    void on_pushButton_read_curr_clicked();
    void on_pushButton_read_curr_2_clicked();
    void on_pushButton_match_clicked();
    void on_pushButton_calibrate_pos_clicked();
    void on_pushButton_calibrate_neg_clicked();
    void on_pushButton_apply_dcct_model_clicked();
    void on_pushButton_apply_korvex_des_clicked();
    void on_pushButton_apply_dcct_des_clicked();
    void on_pushButton_apply_ip_clicked();
    void on_pushButton_apply_mac_clicked();
    void on_pushButton_apply_pturns_clicked();
    void on_pushButton_init_clicked();
    void on_pushButton_password_clicked();
    void on_pushButton_SD_mount_unmount_clicked();
    void on_pushButton_SD_list_update_clicked();
    void on_pushButton_SD_delete_clicked();
    void on_pushButton_SD_save_clicked();

private:
    void start_progress(int factor);
    // The common end of an action: the progress display, then the queries that bring the
    // new values back.
    void finish(int factor, std::initializer_list<Command_id> queries);
    // Queues a command of the action under way, so that its outcome check knows what was sent.
    void send(Command_id id, const QString &argument);
    void send(Command_id id);
    // What the next read-back must hold for the setting just applied to count as taken.
    struct Outcome_check
    {
        QString what;
        std::function<bool(const Dcct_data &)> took;
        // What the unit holds instead, as the operator would read it.
        std::function<QString(const Dcct_data &)> kept;
        // The unit's count of refusals of each command the action sent, when it was applied.
        QHash<int, int> refusals_before;
    };
    void expect(const QString &what, std::function<bool(const Dcct_data &)> took,
        std::function<QString(const Dcct_data &)> kept);
    void show_outcomes(const Dcct_data &data);
    // The settings as the form shows them, by widget.
    QMap<QString, QString> settings_shown() const;
    void show_password_state();
    void show_link_lost();
    // Says how many requests since the last action the unit left without an answer: while the
    // read-back is awaited, and once it has come (hidden then when there were none).
    void show_unanswered(bool waiting);
    QList<QWidget *> settings_widgets() const;
    void warn(const QString &text);
    bool ask(const QString &text);

    std::unique_ptr<Ui::Setup_dialog> ui;
    Dcct_thread *unit;
    Dialog_password *password_dialog;
    QTimer *progressTimer;
    std::unique_ptr<Setup_readback> readback;
    std::unique_ptr<Sd_card_tab> sd_card;
    int estimateMs = 0;
    bool unmountRequested = false;
    bool passwordOn = false;
    // The Ts value last warned about, until it changes: editing also finishes each time the box
    // merely loses focus, and an unchanged value is not warned about again.
    int ts_value_warned = -1;
    bool link_down = false;
    QList<Outcome_check> pending_checks;
    QList<Command_id> sent_by_action;
    // The thread's count of unanswered requests when the last action started.
    int unanswered_before = 0;
    // Looks at that count while the read-back is awaited, which can take a reply time-out per
    // request.
    QTimer *readback_watch = nullptr;
    // The form as the unit's last read-back or the operator's last Apply left it.
    QMap<QString, QString> settings_applied;
};
