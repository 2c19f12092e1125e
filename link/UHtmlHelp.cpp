/*
 * Shows a help topic in a single viewer window, which is made on the first request and reused by
 * later ones.
 */
#include "link/UHtmlHelp.h"

#include "link/UfrmHelpViewer.h"

namespace merlow {

THtmlHelp::~THtmlHelp() { Close(); }

TfrmHelpViewer* THtmlHelp::Viewer() const { return viewer_; }

void THtmlHelp::ShowContext(int contextId) {
    if (!viewer_)
        viewer_ = new TfrmHelpViewer(owner_);
    if (viewer_->LoadFile(chmFile_)) {
        TChmFile chm;
        QString topic;
        if (chm.Open(chmFile_)) {
            topic = chm.ResolveContext(static_cast<quint32>(contextId));
            // A context number that resolves to no topic falls back to the file's default topic.
            if (topic.isEmpty())
                topic = chm.DefaultTopic();
        }
        viewer_->ShowTopic(topic);
    }
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
}

void THtmlHelp::Close() {
    if (viewer_)
        viewer_->close();
}

} // namespace merlow
