#pragma once
// Waiting on a condition, the event loop running meanwhile.

#include <functional>

// Runs the event loop until `done` holds or the time runs out.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
