#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An independent client of a node's topics, for the tests: it shares no code with the node and
decodes the samples from the layout node/README.md documents.

watch:   subscribes to TOPIC and writes one line per message to OUT, flushed at once:
           ready                                   (subscribed)
           json <topic> <retain 0|1> <payload>     (status, events, online)
           batch <topic> <sequence> <acquisition> <start> <frequency> <flags> <count>
           sample <counter> <current> <status>     (count of them follow each batch line)
           bad <topic> <why>                       (a samples message that does not decode)
command: sends PAYLOAD to TOPIC with a response topic and correlation data, prints the reply
         and exits 0; 3 when no reply came within the time-out; 4 when the broker refused it.
"""
import argparse
import json
import os
import signal
import struct
import sys
import threading
import uuid

import paho.mqtt.client as mqtt
from paho.mqtt.packettypes import PacketTypes
from paho.mqtt.properties import Properties

HEADER = struct.Struct("<4sHHIIddQIIQQ")
CURRENT, HEAD, EXT, ADC, STATUS = 1, 2, 4, 8, 16


def decode(payload):
    if len(payload) < HEADER.size:
        raise ValueError("short")
    (magic, version, header_size, arrays, acq_type, start, frequency, first, count, flags,
     sequence, acquisition) = HEADER.unpack_from(payload)
    if magic != b"KVXB" or version != 1:
        raise ValueError("magic/version")
    doubles = sum(1 for bit in (CURRENT, HEAD, EXT, ADC) if arrays & bit)
    per_sample = 8 + 8 * doubles + (1 if arrays & STATUS else 0)
    if len(payload) != header_size + count * per_sample:
        raise ValueError("size")
    at = header_size
    counters = struct.unpack_from("<%dQ" % count, payload, at)
    at += 8 * count
    columns = {}
    for bit in (CURRENT, HEAD, EXT, ADC):
        if arrays & bit:
            columns[bit] = struct.unpack_from("<%dd" % count, payload, at)
            at += 8 * count
    status = payload[at:at + count] if arrays & STATUS else bytes(count)
    if count and counters[0] != first:
        raise ValueError("first counter")
    current = columns.get(CURRENT, (0.0,) * count)
    return (sequence, acquisition, start, frequency, flags, counters, current, status)


def make_client(args):
    client = mqtt.Client(client_id="test-%s" % uuid.uuid4().hex[:8], protocol=mqtt.MQTTv5)
    # A broker restarted by a test is found again soon.
    client.reconnect_delay_set(min_delay=1, max_delay=2)
    if args.user:
        client.username_pw_set(args.user, args.password)
    if args.cafile:
        client.tls_set(ca_certs=args.cafile)
    return client


def watch(args):
    out = open(args.out, "a", buffering=1)
    client = make_client(args)

    def on_connect(c, userdata, flags, rc, properties=None):
        c.subscribe(args.topic, qos=1)

    def on_subscribe(c, userdata, mid, granted, properties=None):
        out.write("ready\n")

    def on_message(c, userdata, message):
        topic = message.topic
        if topic.endswith("/samples"):
            try:
                seq, acq, start, freq, flags, counters, current, status = decode(message.payload)
            except (ValueError, struct.error) as why:
                out.write("bad %s %s\n" % (topic, why))
                return
            lines = ["batch %s %d %d %r %r %d %d" % (topic, seq, acq, start, freq, flags, len(counters))]
            lines += ["sample %d %r %d" % (n, v, s) for n, v, s in zip(counters, current, status)]
            out.write("\n".join(lines) + "\n")
        else:
            out.write("json %s %d %s\n" % (topic, 1 if message.retain else 0,
                                           message.payload.decode("utf-8", "replace")))

    client.on_connect = on_connect
    client.on_subscribe = on_subscribe
    client.on_message = on_message
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    client.connect("127.0.0.1", args.port)
    client.loop_start()
    stop.wait()
    client.loop_stop()
    out.close()


def command(args):
    client = make_client(args)
    reply_topic = "korvex/reply/%s" % uuid.uuid4().hex
    correlation = uuid.uuid4().bytes
    got = threading.Event()
    result = {}

    def on_connect(c, userdata, flags, rc, properties=None):
        if rc != 0:
            result["refused"] = str(rc)
            got.set()
            return
        c.subscribe(reply_topic, qos=1)

    def on_subscribe(c, userdata, mid, granted, properties=None):
        props = Properties(PacketTypes.PUBLISH)
        props.ResponseTopic = reply_topic
        props.CorrelationData = correlation
        c.publish(args.topic, args.payload.encode("utf-8"), qos=1, properties=props)

    def on_message(c, userdata, message):
        data = getattr(message.properties, "CorrelationData", None)
        result["reply"] = message.payload.decode("utf-8", "replace")
        result["matched"] = data == correlation
        got.set()

    client.on_connect = on_connect
    client.on_subscribe = on_subscribe
    client.on_message = on_message
    client.connect("127.0.0.1", args.port)
    client.loop_start()
    got.wait(args.timeout)
    client.loop_stop()
    if "refused" in result:
        print("refused " + result["refused"])
        return 4
    if "reply" not in result:
        print("no reply")
        return 3
    print(result["reply"] if result["matched"] else "wrong correlation " + result["reply"])
    return 0 if result["matched"] else 5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["watch", "command"])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--topic", required=True)
    parser.add_argument("--out")
    parser.add_argument("--payload", default="")
    parser.add_argument("--user")
    parser.add_argument("--password-env", help="name of the variable holding the password")
    parser.add_argument("--cafile")
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()
    args.password = os.environ.get(args.password_env) if args.password_env else None
    if args.mode == "watch":
        watch(args)
        return 0
    return command(args)


if __name__ == "__main__":
    sys.exit(main())
