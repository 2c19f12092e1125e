#pragma once
// The help window: a topic of a compiled help file with its links and
// pictures, the file's contents and index, and back, expand and print.

#include "help/ChmFile.h"

#include <QTextBrowser>
#include <QWidget>

class QListWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace merlow::help {

// A browser whose pages, pictures and style sheets come from the help file.
class ChmBrowser : public QTextBrowser {
    Q_OBJECT
public:
    ChmBrowser(const ChmFile& chm, QWidget* parent) : QTextBrowser(parent), chm_(chm) {}
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const ChmFile& chm_;
};

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    bool LoadFile(const QString& path); // false when the file does not open
    void ShowTopic(const QString& objectPath);
    // The topic mapped to the id, else the file's first topic.
    void ShowContext(int contextId);
    QString CurrentTopic() const;
    QString FilePath() const { return path_; }
    ChmBrowser* Browser() const { return browser_; }
    void ToggleNavigation(); // the expand button
    bool NavigationShown() const;

private:
    void BuildNavigation();
    QToolBar* BuildToolBar();
    QToolButton* BuildOptionsButton(QWidget* parent);
    void FillNavigation();
    void PrintTopic();

    ChmFile chm_;
    QString path_;
    ChmBrowser* browser_ = nullptr;
    QTabWidget* navigation_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QListWidget* index_ = nullptr;
};

} // namespace merlow::help
