/*
 * Creates the help window on the first request, reuses it on later ones, and shows it even when
 * the help file fails to load.
 */
#include "help/UHtmlHelp.h"

#include "help/UfrmHelpViewer.h"

namespace merlow {

THtmlHelp::~THtmlHelp() {
    Close();
    // A viewer with a parent is that parent's to delete.
    if (viewer_ && !viewer_->parent())
        delete viewer_;
}

TfrmHelpViewer* THtmlHelp::Viewer() const { return viewer_; }

void THtmlHelp::ShowContext(int contextId) {
    if (!viewer_)
        viewer_ = new TfrmHelpViewer(owner_);
    if (viewer_->LoadFile(chmFile_))
        viewer_->ShowContext(contextId);
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
}

void THtmlHelp::Close() {
    if (viewer_)
        viewer_->close();
}

} // namespace merlow
