#pragma once
// Message boxes as real modal windows.

#include "base/Messages.h"

namespace merlow {

// Shows each message as a modal box over the active window and returns the
// button pressed.
MessageHandler MessageBoxes();

} // namespace merlow
