#pragma once
// Places a window in the middle of its screen (not of its parent).

class QWidget;

namespace merlow::widgets {

void CentreOnScreen(QWidget* window);

} // namespace merlow::widgets
