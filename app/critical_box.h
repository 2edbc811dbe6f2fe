// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

// A modal box that tells of an error. Its text may carry what a unit calls itself: shown as
// typed, never as markup. It runs an event loop: a row may move or go while it is open.
void show_critical(QWidget *parent, const QString &title, const QString &text);
