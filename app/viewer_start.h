// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/command_line.h"
#include "app/single_instance.h"

#include <memory>
#include <optional>

class MainWindow;

// Runs the viewer as its command line asks. This is the whole of main().
int run_viewer(int argc, char *argv[]);

// What follows the application object: finding the profile's running viewer, or opening the
// window of this one.
class Viewer_start
{
public:
    explicit Viewer_start(Viewer_command_line command);
    ~Viewer_start();

    // The exit code when this process has nothing more to do (the files went to the running
    // viewer, or it could not be reached), none when the window is up.
    std::optional<int> start();
    MainWindow *window() const { return main_window.get(); }
    const Single_instance &instance() const { return single; }

private:
    Viewer_command_line command;
    Single_instance single;
    std::unique_ptr<MainWindow> main_window;
};

// Every QSettings of the user's scope reads and writes profile's own store from now on (empty:
// the default store). Called before the window reads any.
void use_settings_profile(const QString &profile);
