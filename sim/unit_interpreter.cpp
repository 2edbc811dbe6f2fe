#include "unit_interpreter.h"

#include "request_framer.h"
#include "sample_line.h"
#include "sd_files.h"
#include "time_source.h"
#include "trigger_line.h"
#include "value_parsers.h"

namespace vp = value_parsers;

namespace {
constexpr int max_text_length = 64;

bool valid_text(const QByteArray &text)
{
    return text.size() <= max_text_length && vp::is_printable(text);
}

QByteArray hex_word(quint32 word)
{
    return QByteArray::number(word, 16).toUpper();
}
} // namespace

Unit_interpreter::Unit_interpreter(
    const Unit_config &config, const Time_source &time, Trigger_line *trigger, QObject *parent)
    : QObject(parent), config(config), time(time), trigger(trigger),
      current(Unit_settings::as_delivered(config.index)),
      network(Network_in_use::factory(config.index, config.ip_in_use)), clock(time),
      card(factory_sd_files(config.sd_ack_file)), transfers(config.line_end), waveform(config.index)
{
    if (trigger)
        connect(trigger, &Trigger_line::pulled, this, &Unit_interpreter::start_triggered);
    add_catalogue();
    add_identity_commands(config.firmware.startsWith("1."));
}

Reply Unit_interpreter::handle(const QByteArray &request)
{
    if (is_greeting(request))
        return data("KORVEX");
    const QByteArray trimmed = request.trimmed();
    const QByteArray lower = trimmed.toLower();
    const auto query = queries.constFind(lower);
    if (query != queries.constEnd())
        return (*query)();
    int prefix_length = 0;
    if (const Setter *setter = setter_for(lower, prefix_length))
        return (*setter)(trimmed.mid(prefix_length));
    return nak();
}

const Unit_interpreter::Setter *Unit_interpreter::setter_for(
    const QByteArray &lower_request, int &prefix_length) const
{
    // The longest prefix wins, so "alarm:ulim:" is not taken for "alarm:".
    const Setter *best = nullptr;
    for (const auto &[prefix, setter] : setters)
        if (prefix.size() > prefix_length && lower_request.startsWith(prefix)) {
            best = &setter;
            prefix_length = prefix.size();
        }
    return best;
}

void Unit_interpreter::produce_samples(QByteArray &out, qint64 now_ns)
{
    const qint64 last = acquisition.last_due(now_ns);
    const double start_seconds = static_cast<double>(acquisition.start_ns()) / 1e9;
    for (qint64 counter = acquisition.next_counter(); counter <= last; ++counter) {
        const Waveform::Reading reading
            = waveform.at(start_seconds + acquisition.sample_time(counter));
        const double reported = current.reading_of(reading.primary_current);
        if (current.alarm_on)
            state.alarm.evaluate(reported, current.alarm_lower, current.alarm_upper);
        append_sample_line(out, counter, state.sample_status(current), reported, reading,
            acquisition.channels(), config.line_end);
    }
    acquisition.hand_out_through(last);
}

void Unit_interpreter::skip_samples(qint64 now_ns, bool overflow)
{
    const qint64 last = acquisition.last_due(now_ns);
    if (last < acquisition.next_counter())
        return;
    if (overflow)
        state.latched_errors |= Error_bit::buffer_overflow;
    acquisition.hand_out_through(last);
    watch(now_ns);
}

void Unit_interpreter::watch(qint64)
{
    if (current.alarm_on)
        state.alarm.evaluate(current_now(), current.alarm_lower, current.alarm_upper);
}

double Unit_interpreter::current_now()
{
    const double t = static_cast<double>(time.monotonic_ns()) / 1e9;
    return current.reading_of(waveform.at(t).primary_current);
}

Reply Unit_interpreter::ack() const
{
    return Reply::single("ACK" + config.line_end);
}

Reply Unit_interpreter::nak() const
{
    return Reply::single("NAK" + config.line_end);
}

Reply Unit_interpreter::data(const QByteArray &text) const
{
    return Reply::single(text + config.line_end);
}

Reply Unit_interpreter::on_off(bool on) const
{
    return data(on ? "ON" : "OFF");
}

Reply Unit_interpreter::number(double value) const
{
    return data(vp::general(value));
}

Reply Unit_interpreter::start_acquisition()
{
    if (acquisition.active())
        return ack();
    const qint64 now = time.monotonic_ns();
    switch (current.trigger) {
    case Trigger_mode::in:
        acquisition.arm();
        break;
    case Trigger_mode::out:
        acquisition.start(now, current.sample_rate_hz(), current.channels);
        if (trigger)
            trigger->pull(now);
        break;
    case Trigger_mode::off:
        acquisition.start(now, current.sample_rate_hz(), current.channels);
        break;
    }
    return ack();
}

Reply Unit_interpreter::stop_acquisition()
{
    acquisition.stop();
    return ack();
}

void Unit_interpreter::start_triggered(qint64 start_ns)
{
    if (acquisition.waiting_for_trigger())
        acquisition.start(start_ns, current.sample_rate_hz(), current.channels);
}

Reply Unit_interpreter::sd_transfer_reply(bool listing, const QByteArray &name)
{
    // The card is busy with the stream while the unit prints samples.
    if (!card.mounted() || streaming())
        return nak();
    const bool ack_with_last = (transfer_count++ % 2) == 1;
    if (listing)
        return Reply::transfer(transfers.listing(card.names(), ack_with_last));
    const Sd_file *file = card.find(name);
    if (!file)
        return nak();
    const bool is_ack_file = file->name.compare(ack_file_name, Qt::CaseInsensitive) == 0;
    return Reply::transfer(transfers.file(file->content, ack_with_last || is_ack_file));
}

void Unit_interpreter::add_catalogue()
{
    // Settings that decide the shape of the sample stream stay as they are
    // while an acquisition runs.
    auto unless_acquiring = [this](std::function<bool(const QByteArray &)> apply) {
        return [this, apply](const QByteArray &argument) {
            return !acquisition.active() && apply(argument) ? ack() : nak();
        };
    };
    auto accept_if = [this](std::function<bool(const QByteArray &)> apply) {
        return [this, apply](const QByteArray &argument) {
            return apply(argument) ? ack() : nak();
        };
    };

    // Acquisition, measurement and status.
    queries["mode:?"] = [this] {
        return data(current.dlog_mode ? "DLOG" : "OSC");
    };
    setters.append({"mode:", unless_acquiring([this](const QByteArray &value) {
                        const QByteArray mode = value.toLower();
                        if (mode != "dlog" && mode != "osc")
                            return false;
                        current.dlog_mode = mode == "dlog";
                        return true;
                    })});
    setters.append({"acq:", [this](const QByteArray &value) {
                        const QByteArray lower = value.toLower();
                        if (lower == "on")
                            return start_acquisition();
                        if (lower == "off")
                            return stop_acquisition();
                        return nak();
                    }});
    queries["acq:?"] = [this] {
        return on_off(acquisition.active());
    };
    queries["get"] = [this] {
        return number(current_now());
    };
    // In oscilloscope mode the rate follows from Ts, and that rate is what the
    // program divides sample counters by.
    queries["freq:?"] = [this] {
        return current.dlog_mode ? number(current.dlog_frequency_hz)
                                 : data(QByteArray::number(current.sample_rate_hz(), 'g', 10));
    };
    setters.append({"freq:", unless_acquiring([this](const QByteArray &value) {
                        const auto hz = vp::decimal(value);
                        if (!hz || *hz < 0.001 || *hz > 200000.0)
                            return false;
                        current.dlog_frequency_hz = *hz;
                        return true;
                    })});
    queries["ts:?"] = [this] {
        return data(QByteArray::number(current.ts_us));
    };
    setters.append({"ts:", unless_acquiring([this](const QByteArray &value) {
                        const auto us = vp::integer(value);
                        if (!us || *us < 5 || *us > 1000000)
                            return false;
                        current.ts_us = static_cast<int>(*us);
                        return true;
                    })});
    setters.append({"print:", [this](const QByteArray &value) {
                        const QByteArray lower = value.toLower();
                        if (lower != "on" && lower != "off")
                            return nak();
                        state.printing = lower == "on";
                        return ack();
                    }});
    queries["print:?"] = [this] {
        return on_off(state.printing);
    };
    queries["save:?"] = [this] {
        return on_off(current.save_on);
    };
    setters.append({"save:", accept_if([this](const QByteArray &value) {
                        const QByteArray lower = value.toLower();
                        if (lower == "off")
                            current.save_on = false;
                        else if (lower == "on" && card.mounted())
                            current.save_on = true;
                        else
                            return false;
                        return true;
                    })});
    queries["einit"] = [this] {
        if (acquisition.active())
            return nak();
        current = Unit_settings::factory(config.index);
        state.match_forced = false;
        return ack();
    };
    queries["pturns:?"] = [this] {
        return data(QByteArray::number(current.pturns));
    };
    setters.append({"pturns:", accept_if([this](const QByteArray &value) {
                        const auto turns = vp::integer(value);
                        if (!turns || *turns < 1 || *turns > 1000)
                            return false;
                        current.pturns = static_cast<int>(*turns);
                        return true;
                    })});
    queries["cal:?"] = [this] {
        return on_off(current.cal_on);
    };
    setters.append({"cal:", accept_if([this](const QByteArray &value) {
                        const QByteArray lower = value.toLower();
                        if (lower != "on" && lower != "off")
                            return false;
                        current.cal_on = lower == "on";
                        return true;
                    })});
    queries["alarm:?"] = [this] {
        return on_off(current.alarm_on);
    };
    setters.append({"alarm:", accept_if([this](const QByteArray &value) {
                        const QByteArray lower = value.toLower();
                        if (lower == "on")
                            current.alarm_on = true;
                        else if (lower == "off")
                            current.alarm_on = false;
                        else if (lower == "clr")
                            state.alarm.clear();
                        else
                            return false;
                        return true;
                    })});
    queries["alarm:ulim:?"] = [this] {
        return number(current.alarm_upper);
    };
    queries["alarm:llim:?"] = [this] {
        return number(current.alarm_lower);
    };
    setters.append({"alarm:ulim:", accept_if([this](const QByteArray &value) {
                        const auto limit = vp::decimal(value);
                        if (limit)
                            current.alarm_upper = *limit;
                        return limit.has_value();
                    })});
    setters.append({"alarm:llim:", accept_if([this](const QByteArray &value) {
                        const auto limit = vp::decimal(value);
                        if (limit)
                            current.alarm_lower = *limit;
                        return limit.has_value();
                    })});
    queries["trg:?"] = [this] {
        switch (current.trigger) {
        case Trigger_mode::in:
            return data("IN");
        case Trigger_mode::out:
            return data("OUT");
        case Trigger_mode::off:
            break;
        }
        return data("OFF");
    };
    setters.append({"trg:", unless_acquiring([this](const QByteArray &value) {
                        const QByteArray lower = value.toLower();
                        if (lower == "in")
                            current.trigger = Trigger_mode::in;
                        else if (lower == "out")
                            current.trigger = Trigger_mode::out;
                        else if (lower == "off")
                            current.trigger = Trigger_mode::off;
                        else
                            return false;
                        return true;
                    })});
    // The program decodes the answer as two characters, external then ADC.
    queries["acqt:?"] = [this] {
        QByteArray text;
        text.append(current.channels & Sample_channel::ext ? '1' : '0');
        text.append(current.channels & Sample_channel::adc ? '1' : '0');
        return data(text);
    };
    setters.append({"acqt:", unless_acquiring([this](const QByteArray &value) {
                        if (value.size() != 3)
                            return false;
                        unsigned channels = 0;
                        const unsigned bits[]
                            = {Sample_channel::head, Sample_channel::ext, Sample_channel::adc};
                        for (int i = 0; i < 3; ++i) {
                            if (value[i] == '1')
                                channels |= bits[i];
                            else if (value[i] != '0')
                                return false;
                        }
                        current.channels = channels;
                        return true;
                    })});
    queries["status:?"] = [this] {
        return data(hex_word(state.status_word(current, acquisition.active(), card.mounted())));
    };
    queries["err:?"] = [this] {
        return data(hex_word(state.error_word(current)));
    };
    queries["err:clr"] = [this] {
        state.latched_errors = 0;
        return ack();
    };

    // SD card.
    queries["sd:mount"] = [this] {
        card.mount();
        return ack();
    };
    queries["sd:unmount"] = [this] {
        card.unmount();
        current.save_on = false;
        return ack();
    };
    queries["sd:?"] = [this] {
        return data(card.mounted() ? "MOUNTED" : "UNMOUNTED");
    };
    queries["sd:ls"] = [this] {
        return sd_transfer_reply(true, {});
    };
    setters.append({"sd:read:", [this](const QByteArray &name) {
                        return sd_transfer_reply(false, name);
                    }});
    setters.append({"sd:size:", [this](const QByteArray &name) {
                        const Sd_file *file = card.mounted() ? card.find(name) : nullptr;
                        return file ? data(QByteArray::number(file->content.size())) : nak();
                    }});
    setters.append({"sd:rm:", accept_if([this](const QByteArray &name) {
                        return card.mounted() && !streaming() && card.remove(name);
                    })});

    // Clock, name, password and calibration.
    queries["ver:?"] = [this] {
        return data("ver:" + config.firmware);
    };
    queries["date:?"] = [this] {
        return data(clock.date_text());
    };
    queries["time:?"] = [this] {
        return data(clock.time_text());
    };
    setters.append(
        {"date:", accept_if([this](const QByteArray &value) { return clock.set_date(value); })});
    setters.append(
        {"time:", accept_if([this](const QByteArray &value) { return clock.set_time(value); })});
    queries["korvex:name:?"] = [this] {
        return data(current.name);
    };
    setters.append({"korvex:name:", accept_if([this](const QByteArray &value) {
                        if (value.isEmpty() || !valid_text(value))
                            return false;
                        current.name = value;
                        return true;
                    })});
    setters.append({"password:", [this](const QByteArray &value) {
                        if (!value.isEmpty() && value == config.password) {
                            state.password_on = true;
                            return ack();
                        }
                        state.password_on = false;
                        return value.toLower() == "reset" ? ack() : nak();
                    }});
    queries["gett:adc"] = [this] {
        const double t = static_cast<double>(time.monotonic_ns()) / 1e9;
        return data(QByteArray::number(waveform.at(t).adc_temp, 'f', 2));
    };
    queries["match:?"] = [this] {
        return data(state.head_matched(current) ? "TRUE" : "FALSE");
    };
    queries["match:force"] = [this] {
        state.match_forced = true;
        return ack();
    };
    queries["offset:?"] = [this] {
        return data(QByteArray::number(current.offset, 'f', 6));
    };
    queries["offset:zero"] = [this] {
        // Taken with no primary current: what is left is the head's own zero error.
        current.offset = Unit_settings::head_zero_error + waveform.noise(2e-6);
        return ack();
    };
    // A calibration against a reference current corrects the head's gain error.
    auto scale = [this, accept_if](double Unit_settings::*gain, double response) {
        return accept_if([this, gain, response](const QByteArray &value) {
            const auto reference = vp::decimal(value);
            if (!reference || *reference == 0.0)
                return false;
            current.*gain = 1.0 / response;
            return true;
        });
    };
    setters.append(
        {"scale:pos:", scale(&Unit_settings::gain_pos, Unit_settings::head_response_pos)});
    setters.append(
        {"scale:neg:", scale(&Unit_settings::gain_neg, Unit_settings::head_response_neg)});
    auto gain_setter = [this, accept_if](double Unit_settings::*gain) {
        return accept_if([this, gain](const QByteArray &value) {
            const auto factor = vp::decimal(value);
            if (!factor || *factor <= 0.0 || *factor > 10.0)
                return false;
            current.*gain = *factor;
            return true;
        });
    };
    setters.append({"gain:pos:", gain_setter(&Unit_settings::gain_pos)});
    setters.append({"gain:neg:", gain_setter(&Unit_settings::gain_neg)});
    queries["gain:pos:?"] = [this] {
        return data(QByteArray::number(current.gain_pos, 'f', 6));
    };
    queries["gain:neg:?"] = [this] {
        return data(QByteArray::number(current.gain_neg, 'f', 6));
    };
    queries["dcct:model:?"] = [this] {
        return data(QByteArray::number(current.head_model_code) + ' ' + current.head_model_serial);
    };
    setters.append({"dcct:model:", accept_if([this](const QByteArray &value) {
                        // Model code, one blank, serial number.
                        const int blank = value.indexOf(' ');
                        const auto code = vp::integer(value.left(blank));
                        const QByteArray serial = value.mid(blank + 1);
                        if (blank < 0 || !code || *code < 0 || *code > 6 || serial.isEmpty()
                            || serial.contains(' ') || !valid_text(serial))
                            return false;
                        if (*code != current.head_model_code)
                            state.match_forced = false;
                        current.head_model_code = static_cast<int>(*code);
                        current.head_model_serial = serial;
                        return true;
                    })});

    // Network: the values in use, and those stored for the next start.
    queries["ip:?"] = [this] {
        return data(network.ip);
    };
    queries["mask:?"] = [this] {
        return data(network.mask);
    };
    queries["gate:?"] = [this] {
        return data(network.gate);
    };
    queries["mac:?"] = [this] {
        return data(network.mac);
    };
    queries["ip:new:?"] = [this] {
        return data(current.ip_new);
    };
    queries["mask:new:?"] = [this] {
        return data(current.mask_new);
    };
    queries["gate:new:?"] = [this] {
        return data(current.gate_new);
    };
    queries["mac:new:?"] = [this] {
        return data(current.mac_new);
    };
    for (const char *prefix : {"ip:", "ip:new:"})
        add_address_setting(prefix, &Unit_settings::ip_new, vp::is_dotted_quad);
    for (const char *prefix : {"mask:", "mask:new:"})
        add_address_setting(prefix, &Unit_settings::mask_new, vp::is_dotted_quad);
    for (const char *prefix : {"gate:", "gate:new:"})
        add_address_setting(prefix, &Unit_settings::gate_new, vp::is_dotted_quad);
    for (const char *prefix : {"mac:", "mac:new:"})
        add_address_setting(prefix, &Unit_settings::mac_new, vp::is_mac_address);
}

void Unit_interpreter::add_identity_commands(bool first_name_set)
{
    if (first_name_set) {
        queries["korvex:sn:?"] = [this] {
            return data(current.unit_serial);
        };
        queries["korvex:des:?"] = [this] {
            return data(current.unit_description);
        };
        queries["dcct:sn:?"] = [this] {
            return data(current.head_serial);
        };
        queries["dcct:des:?"] = [this] {
            return data(current.head_description);
        };
        add_text_setting("korvex:des:", &Unit_settings::unit_description);
        add_text_setting("dcct:des:", &Unit_settings::head_description);
    } else {
        queries["korvex:snint:?"] = [this] {
            return data(current.unit_serial);
        };
        queries["korvex:sn:?"] = [this] {
            return data(current.unit_description);
        };
        queries["dcct:uid:?"] = [this] {
            return data(current.head_serial);
        };
        queries["dcct:sn:?"] = [this] {
            return data(current.head_description);
        };
        add_text_setting("korvex:sn:", &Unit_settings::unit_description);
        add_text_setting("dcct:sn:", &Unit_settings::head_description);
    }
}

void Unit_interpreter::add_text_setting(const QByteArray &prefix, QByteArray Unit_settings::*field)
{
    setters.append({prefix, [this, field](const QByteArray &value) {
                        if (!valid_text(value))
                            return nak();
                        current.*field = value;
                        return ack();
                    }});
}

void Unit_interpreter::add_address_setting(
    const QByteArray &prefix, QByteArray Unit_settings::*field, bool (*valid)(const QByteArray &))
{
    setters.append({prefix, [this, field, valid](const QByteArray &value) {
                        if (!valid(value))
                            return nak();
                        current.*field = value;
                        return ack();
                    }});
}
