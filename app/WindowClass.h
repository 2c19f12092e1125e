#pragma once
// The main window's identity among the desktop's top-level windows: its
// X11 class "TfrmMain", and the test for another running copy.

#include <QString>

class QWidget;

namespace merlow::app {

// Sets WM_CLASS of one window (Qt would set it for every window at once).
void SetX11WindowClass(QWidget* window, const char* instance, const char* windowClass);

// A top-level window counts as another copy's main window when its class is
// `windowClass` and its caption, from its second character on, begins with
// `captionStart` (letter case counting).
bool CaptionMatches(const QString& caption, const QString& captionStart);
bool AnotherInstanceRunning(const char* windowClass, const QString& captionStart);

// Where the desktop has no window list (Wayland, offscreen), the main window
// answers the same question on a per-user local socket named after its
// class and caption.
// Why the socket cannot listen (a second copy would then not find this
// one); empty when it listens, or when the desktop has a window list.
QString ListenAsInstance(QWidget* mainWindow, const char* windowClass, const QString& caption);

} // namespace merlow::app
