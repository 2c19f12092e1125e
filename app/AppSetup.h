#pragma once
// The application's identity and its message boxes, set before any window.

namespace merlow::app {

// Window captions stay exactly as each window sets them: no application
// display name is set, which Qt would append to every caption on X11.
void SetUpApplication();

} // namespace merlow::app
