#pragma once
// The summary editor's controls, found by their object names as a user finds
// them by sight, and what a user does with them.

#include "summary/IndentRuler.h"
#include "summary/SummaryEditor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

namespace editor_controls {

// A tool bar command by its object name ("SaveButton", "ToolButton_Print").
inline QAction* Command(const QWidget& editor, const char* name) { return editor.findChild<QAction*>(name); }
inline QToolBar* ToolBar(const QWidget& editor) { return editor.findChild<QToolBar*>("ToolBar"); }
inline merlow::summary::IndentRuler* Ruler(const QWidget& editor) {
    return editor.findChild<merlow::summary::IndentRuler*>("Ruler");
}
inline QLabel* StatusLeft(const QWidget& editor) { return editor.findChild<QLabel*>("RzStatusPane_Left"); }
inline QLabel* StatusRight(const QWidget& editor) { return editor.findChild<QLabel*>("RzStatusPane_Right"); }
inline QComboBox* FontName(const QWidget& editor) { return editor.findChild<QComboBox*>("FontName"); }
inline QLineEdit* FontSize(const QWidget& editor) { return editor.findChild<QLineEdit*>("FontSize"); }
inline QMenu* ContextMenu(const QWidget& editor) { return editor.findChild<QMenu*>("PopupMenu1"); }

// "Open", the file question (asked through `seams`, the editor's services)
// answered with `path`.
inline void OpenNamed(merlow::summary::SummaryEditor& editor, merlow::summary::SummaryEditorServices& seams,
                      const QString& path) {
    seams.askOpenFile = [path](const QString&) { return path; };
    Command(editor, "OpenButton")->trigger();
}

// Files dropped on the editing area.
inline void Drop(merlow::summary::SummaryEditor& editor, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWidget* area = editor.Editor->viewport();
    const QPointF at = area->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
}

} // namespace editor_controls
