#pragma once
// The application's identity, its task-bar title and its tooltips, set
// before any window.

namespace merlow::app {

// Window captions stay exactly as each window sets them: no application
// display name is set, which Qt would append to every caption on X11 (the
// About box would read "About Merlow — MERLOW"). The title "MERLOW" reaches
// the task bar through the desktop entry instead.
void SetUpApplication();

} // namespace merlow::app
