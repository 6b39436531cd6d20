// The X display GUI tests run on. Under CTest the GUI suite is started through
// run-with-display.sh, which gives each test process an Xvfb server of its own.
#pragma once

namespace testsupport
{

// True when the DISPLAY variable names a display (tests needing real windows skip otherwise).
bool hasDisplay();

// A bare Xvfb has no window manager, so the window-manager atoms JUCE only looks up (never
// creates) are missing, and JUCE then sets properties with atom 0 and dies of BadAtom. This
// creates them and keeps one connection open so that the server does not reset and drop them.
// Called by the test main before JUCE starts; does nothing without a display.
void prepareTestDisplay();

} // namespace testsupport
