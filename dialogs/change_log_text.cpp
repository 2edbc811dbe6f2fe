// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/change_log.h"

// Newest entry first. Shown as plain text, so the '#' lines appear literally.
QString ChangeLog::text()
{
    return QStringLiteral(R"(
#######################
## [2.0.0] - 14/09/2020
### Added
- Several units in one table, each with its own connection over Ethernet or USB;
- Acquire All starts every unit together, with one unit as trigger master;
- Head, external and ADC temperature traces on a second axis;
- Export of the selected traces to a text file.

### Updated
- Live plot rebuilt on a faster plotting library, with drag and zoom per axis;
- Build tools moved to a newer compiler and framework release.


#######################
## [1.0.33] - 3/07/2020
### Fixed
- The setup dialog no longer freezes when a unit stops answering during the read-back;
- Alarm limits with a comma as decimal separator are sent with a point.


#######################
## [1.0.32] - 22/05/2020
### Added
- Copy of SD-card files to the local disk from the setup dialog.

### Fixed
- File sizes in the SD-card list are shown in bytes, kB and MB.


#######################
## [1.0.31] - 08/04/2020
### Added
- Status window with the error and alarm flags of the unit;
- Reset of errors and alarms from the status window.


#######################
## [1.0.30] - 27/02/2020
### Fixed
- Serial ports that appear after the program started are listed in the connection dialog;
- A second unit on the same serial port is refused with a clear message.


#######################
## [1.0.29] - 6/02/2020
### Updates
- Installer with online updates through the maintenance tool;
- Automatic check for updates at start-up, which can be switched off.


#######################
## [1.0.28] - 16/12/2019
### Added
- Monitor window with the latest current and temperatures in large type.

### Fixed
- The time axis keeps its range when a unit is disconnected during an acquisition.


#######################
## [1.0.27] - 21/11/2019
### Added
- Oscilloscope mode with the sample time set in the setup dialog;
- Choice of the temperature channels sent with every sample.


#######################
## [1.0.26] - 30/10/2019
### Fixed
- Time set on the unit was one hour off after the change to winter time;
- The unit name is read again after it was changed.


#######################
## [1.0.25] - 2/10/2019
### Added
- Network settings of the unit: address, subnet mask, gateway and MAC address;
- Values stored for the next start are shown beside the ones in use.


#######################
## [1.0.24] - 12/09/2019
### Added
- Calibration tab, unlocked by the unit's password;
- Offset zeroing and gain calibration with a reference current.


#######################
## [1.0.23] - 19/08/2019
### Fixed
- Connecting to a unit that was already acquiring shows its data at once;
- The plot legend no longer covers the newest samples.

### Updated
- Build tools moved to a newer framework release.


#######################
## [1.0.22] - 29/07/2019
### Added
- Alarm limits and trigger mode in the setup dialog.

### Fixed
- Lost characters in long replies over USB.


#######################
## [1.0.21] - 1/07/2019
### Added
- First release: one unit over Ethernet, live current trace and unit setup.
)");
}
