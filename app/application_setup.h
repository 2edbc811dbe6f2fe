// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt 5 scales for high-DPI screens only when asked before the application
// object exists (Qt 6 always does); without it, text at 192 dpi is clipped by
// widgets sized in pixels.
void set_high_dpi_attributes();

// Once the application object exists: the names the settings store and the
// desktop know the program by, its version, and the window icon from the
// program's own resources (no working folder needed).
void set_application_identity();
