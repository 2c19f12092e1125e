#pragma once
// Message boxes as real modal windows.

namespace merlow {

void InstallMessageBoxes();

} // namespace merlow
