// SPDX-License-Identifier: GPL-3.0-or-later
// One subscriber of the node's samples for bench/node: counts every batch's samples per unit
// and the lag from its last sample's time to its arrival, reading only the header, so that at
// dozens of units the subscriber is not what falls behind. SIGTERM ends it; it then writes
// {"counts":{unit:samples},"lags":[seconds...],"batches":n} to OUT.
//
//   node-subscriber PORT TOPIC OUT   (prints "ready" once subscribed)
#include <mosquitto.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

volatile std::sig_atomic_t stop_asked = 0;

struct Tally
{
    std::string topic;
    std::map<std::string, uint64_t> counts;
    std::vector<double> lags;
    uint64_t batches = 0;
};

template<typename T>
T little_endian_at(const unsigned char *at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= uint64_t(at[i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == sizeof(uint64_t) && !std::is_integral_v<T>)
        std::memcpy(&out, &v, sizeof out);
    else
        out = T(v);
    return out;
}

double now_seconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void on_message(mosquitto *, void *data, const mosquitto_message *message)
{
    const double arrival = now_seconds();
    auto &tally = *static_cast<Tally *>(data);
    if (message->payloadlen < 64)
        return;
    const auto *p = static_cast<const unsigned char *>(message->payload);
    const auto start = little_endian_at<double>(p + 16);
    const auto frequency = little_endian_at<double>(p + 24);
    const auto first = little_endian_at<uint64_t>(p + 32);
    const auto count = little_endian_at<uint32_t>(p + 40);
    if (count == 0)
        return;
    ++tally.batches;
    // korvex/<node>/<unit>/samples: the unit is the third level.
    std::string unit = message->topic;
    for (int level = 0; level < 2; ++level)
        unit.erase(0, unit.find('/') + 1);
    unit.erase(unit.find('/'));
    tally.counts[unit] += count;
    if (frequency > 0)
        tally.lags.push_back(arrival - (start + double(first + count - 1) / frequency));
}

void on_connect(mosquitto *client, void *data, int rc)
{
    if (rc == 0)
        mosquitto_subscribe(client, nullptr, static_cast<Tally *>(data)->topic.c_str(), 0);
}

void on_subscribe(mosquitto *, void *, int, int, const int *)
{
    std::printf("ready\n");
    std::fflush(stdout);
}

bool write_tally(const Tally &tally, const char *path)
{
    FILE *out = std::fopen(path, "w");
    if (!out)
        return false;
    std::fprintf(out, "{\"counts\":{");
    const char *comma = "";
    for (const auto &[unit, count] : tally.counts) {
        std::fprintf(out, "%s\"%s\":%llu", comma, unit.c_str(), (unsigned long long)count);
        comma = ",";
    }
    std::fprintf(out, "},\"lags\":[");
    comma = "";
    for (double lag : tally.lags) {
        std::fprintf(out, "%s%.6f", comma, lag);
        comma = ",";
    }
    std::fprintf(out, "],\"batches\":%llu}\n", (unsigned long long)tally.batches);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: node-subscriber PORT TOPIC OUT\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop_asked = 1; });
    Tally tally;
    tally.topic = argv[2];
    mosquitto_lib_init();
    mosquitto *client = mosquitto_new(nullptr, true, &tally);
    mosquitto_connect_callback_set(client, on_connect);
    mosquitto_subscribe_callback_set(client, on_subscribe);
    mosquitto_message_callback_set(client, on_message);
    if (mosquitto_connect(client, "127.0.0.1", std::atoi(argv[1]), 60) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "node-subscriber: no broker on port %s\n", argv[1]);
        return 1;
    }
    while (!stop_asked)
        mosquitto_loop(client, 100, 1);
    mosquitto_destroy(client);
    mosquitto_lib_cleanup();
    return write_tally(tally, argv[3]) ? 0 : 1;
}
