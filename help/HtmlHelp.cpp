#include "help/HtmlHelp.h"

#include "help/HelpViewer.h"

#include <QApplication>

namespace merlow::help {

HtmlHelp::~HtmlHelp() {
    Close();
    if (viewer_ && !viewer_->parent())
        delete viewer_;
}

HelpViewer* HtmlHelp::Viewer() const { return viewer_; }

void HtmlHelp::ShowContext(int contextId) {
    // A modal window blocks every window but its own; help asked for from
    // one must be readable and closable while it stays open, so the viewer
    // then belongs to that window (and closes with it).
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = owner_;
    if (viewer_ && viewer_->parentWidget() != parent)
        viewer_->setParent(parent, viewer_->windowFlags());
    if (!viewer_)
        viewer_ = new HelpViewer(parent);
    if (viewer_->LoadFile(chmFile_))
        viewer_->ShowContext(contextId);
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
}

void HtmlHelp::Close() {
    if (viewer_)
        viewer_->close();
}

} // namespace merlow::help
