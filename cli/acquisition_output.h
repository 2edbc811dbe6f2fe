// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class Dcct_thread;
class QObject;
class Recorder;

// Where korvex-cli writes an acquisition: a name ending in .h5 is recorded by the viewer's
// recorder, in the viewer's recording format; anything else is text, to that file or, without
// a name, to standard output.
class Acquisition_output
{
public:
    Acquisition_output();
    ~Acquisition_output();
    Acquisition_output(const Acquisition_output &) = delete;
    Acquisition_output &operator=(const Acquisition_output &) = delete;

    // Opens the output for the thread's samples; the recorder's warnings go to warn, in
    // context's thread. False when the text output cannot be opened.
    bool open(const QString &name, Dcct_thread *thread, QObject *context,
        const std::function<void(const QString &)> &warn);

    bool is_hdf5() const { return recorder != nullptr; }
    // The text output; unopened for an .h5 file.
    QFile text;
    // The recorder of an .h5 file; null for text.
    std::unique_ptr<Recorder> recorder;
};
