// The framework clock that timers run on, and the virtual clock the test
// driver installs in its place.
#pragma once

#include "core/wintypes.h"

namespace kv::ui {

// Milliseconds; the same value GetTickCount64 gives (the virtual clock, when
// installed, drives both).
ULONGLONG clock_now();

// While installed, clock_now and GetTickCount report `start` (milliseconds)
// plus whatever advance_virtual_clock added; time stands still otherwise.
void install_virtual_clock(ULONGLONG start);
void remove_virtual_clock();
bool virtual_clock_installed();
// milliseconds: how far to move the virtual clock; does nothing without one.
void advance_virtual_clock(ULONGLONG milliseconds);

}  // namespace kv::ui
