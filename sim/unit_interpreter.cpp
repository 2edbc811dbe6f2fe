// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_interpreter.h"

#include "sim/calibration_commands.h"
#include "sim/identity_commands.h"
#include "sim/network_commands.h"
#include "sim/request_framer.h"
#include "sim/sample_line.h"
#include "sim/sd_commands.h"
#include "sim/sd_files.h"
#include "sim/time_source.h"
#include "sim/trigger_line.h"
#include "sim/value_parsers.h"

namespace vp = value_parsers;

namespace {
// Both pairs of limits are inclusive. The highest frequency, 200000 Hz, has a period of 5 us, the
// same as the shortest Ts; the lowest, 0.001 Hz, is one sample in 1000 s, far slower than the
// longest Ts of 1 s.
constexpr double lowest_frequency_hz = 0.001;
constexpr double highest_frequency_hz = 200000.0;
constexpr int shortest_ts_us = 5;
constexpr int longest_ts_us = 1000000;

// Upper-case hexadecimal without prefix or leading zeros: 255 gives "FF" and bit 17 alone gives
// "20000".
QByteArray hex_word(quint32 word)
{
    return QByteArray::number(word, 16).toUpper();
}

// "on"/"off" (any case) to true/false; anything else is refused.
std::optional<bool> on_or_off(const QByteArray &value)
{
    const QByteArray lower = value.toLower();
    if (lower == "on")
        return true;
    if (lower == "off")
        return false;
    return std::nullopt;
}
} // namespace

// The command handlers registered here keep references or pointers to the members, above all to
// current, for as long as the unit exists. Later changes to the settings must therefore be made in
// place. The faults come last, on top of the finished unit.
Unit_interpreter::Unit_interpreter(
    const Unit_config &config, const Time_source &time, Trigger_line *trigger, QObject *parent)
    : QObject(parent), config(config), time(time), trigger(trigger),
      current(Unit_settings::as_delivered(config.index)),
      network(Network_in_use::factory(config.index, config.ip_in_use)), clock(time),
      card(factory_sd_files(config.sd_ack_file)), transfers(config.line_end),
      waveform(config.index), commands(config.line_end)
{
    if (config.trigger_out)
        current.trigger = Trigger_mode::out;
    // A unit may have no trigger line, so the pointer is tested here and again before the line is
    // pulled.
    if (trigger)
        connect(trigger, &Trigger_line::pulled, this, &Unit_interpreter::start_triggered);
    add_acquisition_commands();
    add_alarm_and_trigger_commands();
    add_status_commands();
    add_calibration_commands(commands, current, state, waveform);
    add_identity_commands(commands, current, state, config.firmware.startsWith("1."));
    add_network_commands(commands, current, network);
    Sd_hooks sd_hooks;
    sd_hooks.busy = [this] {
        return streaming();
    };
    sd_hooks.mount_failed = [this] {
        state.latched_errors |= Error_bit::sd_mount;
    };
    sd_hooks.unmounting = [this] {
        stop_recording();
    };
    add_sd_commands(commands, card, transfers, current, sd_hooks);
    apply_faults();
}

// Faults go into one of two error sets. What is latched, such as the failed mount, can be wiped by
// "err:clr"; what is standing, such as a full card or a head fault, is not touched by that
// command.
void Unit_interpreter::apply_faults()
{
    const Unit_faults &faults = config.faults;
    if (faults.sd_missing) {
        // The unit tried to mount the card when it started.
        card.set_present(false);
        state.latched_errors |= Error_bit::sd_mount;
    }
    if (faults.sd_full)
        state.standing_errors |= Error_bit::sd_full;
    if (faults.head_fault)
        state.standing_errors |= Error_bit::dcct_fault;
    // Picks a model that is sure to differ from the delivered one: 4 if that is 3, otherwise 3.
    if (faults.head_not_matched)
        state.fitted_head_model = Unit_state::delivered_head_model == 3 ? 4 : 3;
    if (faults.alarm_on) {
        current.alarm_on = true;
        // A made-up reading one above the upper limit trips the alarm at once, without waiting for
        // the waveform to get there.
        state.alarm.evaluate(current.alarm_upper + 1.0, current.alarm_lower, current.alarm_upper);
    }
}

Reply Unit_interpreter::handle(const QByteArray &request)
{
    // The greeting is no entry in the command table, so it has to be caught before dispatch.
    if (is_greeting(request))
        return commands.data("KORVEX");
    return commands.dispatch(request);
}

// Walks the counters from the next one not handed out up to the last one due, both included, and
// then marks them as handed out. A second call with the same time therefore adds nothing.
void Unit_interpreter::produce_samples(QByteArray &out, qint64 now_ns)
{
    const qint64 last = acquisition.last_due(now_ns);
    // The waveform is read at absolute monotonic seconds, start plus sample time. current_now()
    // uses the same scale, so a single reading and the stream follow one curve.
    const double start_seconds = static_cast<double>(acquisition.start_ns()) / 1e9;
    for (qint64 counter = acquisition.next_counter(); counter <= last; ++counter) {
        const Waveform::Reading reading
            = waveform.at(start_seconds + acquisition.sample_time(counter));
        const double reported = current.reading_of(reading.primary_current);
        // The alarm is evaluated before the line is built, so that the status in the line is taken
        // after this very sample was judged.
        if (current.alarm_on)
            state.alarm.evaluate(reported, current.alarm_lower, current.alarm_upper);
        append_sample_line(out, counter, state.sample_status(current), reported, reading,
            acquisition.channels(), config.line_end);
        record_sample(counter, reported, reading);
    }
    acquisition.hand_out_through(last);
}

// Moves the counter on without output, so the next printed line shows a gap in the numbers. If
// nothing is due it returns early, and neither the overflow error nor the alarm is touched.
void Unit_interpreter::skip_samples(qint64 now_ns, bool overflow)
{
    const qint64 last = acquisition.last_due(now_ns);
    if (last < acquisition.next_counter())
        return;
    if (overflow)
        state.latched_errors |= Error_bit::buffer_overflow;
    if (recorder.recording()) {
        // Saving goes on while nothing is printed: that is what a data logger is for.
        const double start_seconds = static_cast<double>(acquisition.start_ns()) / 1e9;
        for (qint64 counter = acquisition.next_counter(); counter <= last; ++counter) {
            const Waveform::Reading reading
                = waveform.at(start_seconds + acquisition.sample_time(counter));
            record_sample(counter, current.reading_of(reading.primary_current), reading);
        }
    }
    acquisition.hand_out_through(last);
    // Skipped samples are not judged one by one; the alarm gets a single look at the present
    // current.
    watch();
}

void Unit_interpreter::watch()
{
    if (current.alarm_on)
        state.alarm.evaluate(current_now(), current.alarm_lower, current.alarm_upper);
}

double Unit_interpreter::seconds_now() const
{
    return static_cast<double>(time.monotonic_ns()) / 1e9;
}

double Unit_interpreter::current_now()
{
    return current.reading_of(waveform.at(seconds_now()).primary_current);
}

// A repeated start is acknowledged but changes nothing, so a running acquisition keeps its
// counter. In trigger-in mode the unit is only armed, and start_triggered() does the rest when the
// line is pulled.
Reply Unit_interpreter::start_acquisition()
{
    if (acquisition.active())
        return commands.ack();
    const qint64 now = time.monotonic_ns();
    if (current.trigger == Trigger_mode::in) {
        acquisition.arm();
        return commands.ack();
    }
    acquisition.start(now, current.sample_rate_hz(), current.channels);
    start_recording();
    // The same instant that started this unit goes out on the line, so the waiting units count
    // their samples from an identical start.
    if (current.trigger == Trigger_mode::out && trigger)
        trigger->pull(now);
    return commands.ack();
}

void Unit_interpreter::start_triggered(qint64 start_ns)
{
    // Each unit with a trigger line hears each pull, its own included; only one that is armed may
    // react.
    if (acquisition.waiting_for_trigger()) {
        acquisition.start(start_ns, current.sample_rate_hz(), current.channels);
        start_recording();
    }
}

// Called at each real start of an acquisition, and nowhere else. Turning "save:" on or off during
// a run therefore counts from the next start.
void Unit_interpreter::start_recording()
{
    if (!current.save_on || !card.mounted())
        return;
    if (config.faults.sd_write_error) {
        // Latched again at each start with saving on and a mounted card, even after "err:clr" has
        // wiped it.
        state.latched_errors |= Error_bit::sd_write;
        return;
    }
    if (state.standing_errors & Error_bit::sd_full)
        return;
    recorder.start(card, clock.date_text() + ' ' + clock.time_text(), acquisition.rate_hz(),
        acquisition.channels());
}

void Unit_interpreter::record_sample(
    qint64 counter, double reported, const Waveform::Reading &reading)
{
    if (!recorder.recording())
        return;
    QByteArray line;
    // Lines on the card end in CR LF whatever line end the unit uses on the wire.
    append_sample_line(line, counter, state.sample_status(current), reported, reading,
        acquisition.channels(), "\r\n");
    if (recorder.append(card, line) == Sd_recorder::Outcome::card_full) {
        // The standing error also makes start_recording() refuse later starts, while the
        // acquisition itself runs on.
        state.standing_errors |= Error_bit::sd_full;
        stop_recording();
    }
}

void Unit_interpreter::stop_recording()
{
    recorder.stop(card, clock.date_text() + ' ' + clock.time_text());
}

void Unit_interpreter::add_acquisition_commands()
{
    // Settings that decide the shape of the sample stream stay as they are
    // while an acquisition runs.
    auto stream_setting = [this](const QByteArray &prefix, Command_table::Check apply) {
        // The check is captured by value, since the handler outlives this local helper and its
        // arguments.
        commands.add_setting(prefix, [this, apply](const QByteArray &value) {
            return !acquisition.active() && apply(value);
        });
    };

    commands.add_query(
        "mode:?", [this] { return commands.data(current.dlog_mode ? "DLOG" : "OSC"); });
    // Case does not matter here: "DLOG" and "dlog" choose the same mode.
    stream_setting("mode:", [this](const QByteArray &value) {
        const QByteArray mode = value.toLower();
        if (mode != "dlog" && mode != "osc")
            return false;
        current.dlog_mode = mode == "dlog";
        return true;
    });
    // In oscilloscope mode the rate follows from Ts, and that rate is what the
    // program divides sample counters by: it gets enough digits to stay exact.
    commands.add_query("freq:?", [this] {
        return current.dlog_mode
            ? commands.number(current.dlog_frequency_hz)
            : commands.data(QByteArray::number(current.sample_rate_hz(), 'g', 10));
    });
    stream_setting("freq:", [this](const QByteArray &value) {
        const auto hz = vp::decimal(value);
        if (!hz || *hz < lowest_frequency_hz || *hz > highest_frequency_hz)
            return false;
        current.dlog_frequency_hz = *hz;
        return true;
    });
    commands.add_query("ts:?", [this] { return commands.data(QByteArray::number(current.ts_us)); });
    stream_setting("ts:", [this](const QByteArray &value) {
        const auto us = vp::integer(value);
        if (!us || *us < shortest_ts_us || *us > longest_ts_us)
            return false;
        current.ts_us = static_cast<int>(*us);
        return true;
    });
    // The program decodes the answer as two characters, external then ADC.
    commands.add_query("acqt:?", [this] {
        QByteArray text;
        text.append(current.channels & Sample_channel::ext ? '1' : '0');
        text.append(current.channels & Sample_channel::adc ? '1' : '0');
        return commands.data(text);
    });
    // Three characters: head, external, ADC.
    stream_setting("acqt:", [this](const QByteArray &value) {
        static const unsigned bits[]
            = {Sample_channel::head, Sample_channel::ext, Sample_channel::adc};
        // The length is checked first because the loop reads exactly three characters.
        if (value.size() != 3)
            return false;
        unsigned channels = 0;
        for (int i = 0; i < 3; ++i) {
            if (value[i] == '1')
                channels |= bits[i];
            else if (value[i] != '0')
                return false;
        }
        // Stored only after all three characters have passed, so a bad value leaves the old
        // selection whole. "101" selects head and ADC, which "acqt:?" then reports as "01"; "000"
        // is accepted too.
        current.channels = channels;
        return true;
    });
    // Registered as a setter, which builds its own reply, because a start can end in more than one
    // way. Turning off is acknowledged even if nothing was running.
    commands.add_setter("acq:", [this](const QByteArray &value) {
        const auto on = on_or_off(value);
        if (!on)
            return commands.nak();
        if (*on)
            return start_acquisition();
        acquisition.stop();
        stop_recording();
        return commands.ack();
    });
    commands.add_query("acq:?", [this] { return commands.on_off(acquisition.active()); });
    // Not a stream setting: printing may change during a run. While it is off streaming() is
    // false, though the acquisition goes on.
    commands.add_setting("print:", [this](const QByteArray &value) {
        const auto on = on_or_off(value);
        if (on)
            state.printing = *on;
        return on.has_value();
    });
    commands.add_query("print:?", [this] { return commands.on_off(state.printing); });
    commands.add_query("save:?", [this] { return commands.on_off(current.save_on); });
    commands.add_setting("save:", [this](const QByteArray &value) {
        const auto on = on_or_off(value);
        // Saving can be turned on only with a mounted card, but off at any time.
        if (!on || (*on && !card.mounted()))
            return false;
        current.save_on = *on;
        return true;
    });
    commands.add_query("get", [this] { return commands.number(current_now()); });
    commands.add_query("gett:adc", [this] {
        return commands.data(QByteArray::number(waveform.at(seconds_now()).adc_temp, 'f', 2));
    });
    // Refused during an acquisition, whose rate and channels come from these settings. The
    // assignment replaces the contents of current, not the object, so the pointers held by other
    // handlers stay good. Clock, card and alarm state are left alone.
    commands.add_query("einit", [this] {
        if (acquisition.active())
            return commands.nak();
        current = Unit_settings::factory(config.index);
        state.match_forced = false;
        return commands.ack();
    });
}

void Unit_interpreter::add_alarm_and_trigger_commands()
{
    commands.add_query("alarm:?", [this] { return commands.on_off(current.alarm_on); });
    commands.add_setting("alarm:", [this](const QByteArray &value) {
        // Tested before on_or_off(), which would refuse the word. It clears the alarm's state but
        // leaves the alarm enabled or disabled as it was.
        if (value.toLower() == "clr") {
            state.alarm.clear();
            return true;
        }
        const auto on = on_or_off(value);
        if (on)
            current.alarm_on = *on;
        return on.has_value();
    });
    // One pass registers query and setting for each limit. The pointer leads into current, so a
    // handler sees the value of the moment, also after "einit". The two limits are not compared
    // with each other.
    for (auto [name, limit] :
        {std::pair {"ulim", &current.alarm_upper}, std::pair {"llim", &current.alarm_lower}}) {
        const QByteArray prefix = QByteArray("alarm:") + name + ':';
        // Enough digits to give back a limit set to the milliampere (1199.999).
        commands.add_query(prefix + '?',
            [this, limit = limit] { return commands.data(QByteArray::number(*limit, 'g', 10)); });
        commands.add_setting(prefix, [limit = limit](const QByteArray &value) {
            const auto read = vp::decimal(value);
            if (read)
                *limit = *read;
            return read.has_value();
        });
    }
    commands.add_query("trg:?", [this] {
        switch (current.trigger) {
        case Trigger_mode::in:
            return commands.data("IN");
        case Trigger_mode::out:
            return commands.data("OUT");
        // Off leaves the switch and shares the final return with any value the cases do not name.
        case Trigger_mode::off:
            break;
        }
        return commands.data("OFF");
    });
    commands.add_setting("trg:", [this](const QByteArray &value) {
        const QByteArray lower = value.toLower();
        // During an acquisition even a valid mode is refused, since the mode is read when the
        // acquisition starts.
        if (acquisition.active())
            return false;
        if (lower == "in")
            current.trigger = Trigger_mode::in;
        else if (lower == "out")
            current.trigger = Trigger_mode::out;
        else if (lower == "off")
            current.trigger = Trigger_mode::off;
        else
            return false;
        return true;
    });
}

void Unit_interpreter::add_status_commands()
{
    commands.add_query("status:?", [this] {
        return commands.data(
            hex_word(state.status_word(current, acquisition.active(), card.mounted())));
    });
    commands.add_query(
        "err:?", [this] { return commands.data(hex_word(state.error_word(current))); });
    commands.add_query("err:clr", [this] {
        // Standing errors stay, because their cause is still there.
        state.latched_errors = 0;
        return commands.ack();
    });
    commands.add_query("ver:?", [this] { return commands.data("ver:" + config.firmware); });
    commands.add_query("date:?", [this] { return commands.data(clock.date_text()); });
    commands.add_query("time:?", [this] { return commands.data(clock.time_text()); });
    commands.add_setting(
        "date:", [this](const QByteArray &value) { return clock.set_date(value); });
    commands.add_setting(
        "time:", [this](const QByteArray &value) { return clock.set_time(value); });
    commands.add_setter("password:", [this](const QByteArray &value) {
        // An empty value never unlocks, even if the configured password is empty. Any other miss
        // also takes away access gained before; "reset" does the same but is acknowledged.
        if (!value.isEmpty() && value == config.password) {
            state.password_on = true;
            return commands.ack();
        }
        state.password_on = false;
        return value.toLower() == "reset" ? commands.ack() : commands.nak();
    });
}
