#pragma once
// The summary editor: a small word processor around a QTextEdit in which the
// user reads the calibration summary, edits it, and opens and saves rich-text
// or text files. It takes what it needs from the window that opens it and
// hands back its place when it closes; it writes no settings itself.

#include "base/CalibrationRecord.h"
#include "base/Messages.h"
#include "printing/PrintReport.h"
#include "printing/PrintPage.h"
#include "summary/ExportSettings.h"
#include "summary/SummaryWriter.h"
#include "summary/IndentRuler.h"
#include "summary/Launch.h"

#include <QDialog>
#include <QRect>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace merlow::help {
class HtmlHelp;
} // namespace merlow::help

namespace merlow {
}

namespace merlow::summary {
class ExportWindow;

// What the opening window hands over.
struct SummaryEditorSettings {
    QRect Place;               // summformleft, summformtop, summformwidth, summformheight
    bool PrintInColor = true;
    QString TempFile;          // the summary's temporary RTF file
    CalibrationRecord Forward;
    CalibrationRecord Reflected;
    printing::ReportSettings Print; // the summary's print profile
    ExportSettings Export;
};

inline const QString kUntitled = QStringLiteral("Untitled");
inline constexpr int kEditorMaxLength = 1000000; // characters the editing area holds
// Paragraphs of a rich-text file, and lines of a text file, that the
// editing area shows: Qt takes in and lays out about this many in a second
// (bench_editor_open; list items cost it twice as much as lines). Longer
// files open in part, if the user wants.
inline constexpr int kEditorMaxParagraphs = 50'000;
inline constexpr int kEditorMaxLines = 100'000;

// What the editor asks of the desktop and of the user through windows of
// others; each one unset is the real one. The editor and whoever made the
// services share them.
struct SummaryEditorServices {
    // How the export hands a document to its application.
    DocumentOpener openDocument = OpenWithDesktop;
    // The file dialogs (an empty answer: cancelled).
    std::function<QString(const QString& start)> askOpenFile;
    std::function<QString(const QString& start)> askSaveFile;
    // Shows the export window modally.
    std::function<void(ExportWindow&)> showExportWindow;
    // The printing information window (true: Proceed), the modal preview of
    // the report, and the print dialog (true: print on the printer it set up).
    std::function<bool()> askPrintInfo;
    std::function<void()> showPreview;
    std::function<bool(QPrinter& printer)> askPrinter;
};

class SummaryEditor : public QDialog {
    Q_OBJECT
public:
    SummaryEditor(const SummaryEditorSettings& settings, help::HtmlHelp& help, const MessageHandler& messages,
                  QWidget* parent = nullptr,
                  std::shared_ptr<const SummaryEditorServices> services = std::make_shared<SummaryEditorServices>());
    ~SummaryEditor() override;

    // The window's place when it closed, for the opener to store.
    QRect ClosedPlace;
    // The print profile the user chose to keep as the default, for the
    // opener to store; none when it was not changed.
    std::optional<printing::ReportSettings> KeptPrintSettings;
    // The export window's settings kept as the default, likewise.
    std::optional<ExportSettings> KeptExportSettings;

    // The document's name: kUntitled until it is saved or opened.
    const QString& FileName() const { return fileName_; }

    void PrepareSummary();
    // Save under a name the user chooses: what Save does for an untitled
    // document, and the way to another file for a named one.
    void FileSaveAs();
    QTextCharFormat CurrentTextAttributes() const;
    ParagraphIndents CurrentIndents() const;

    // The editing area: the document the summary is built in.
    QTextEdit* Editor = nullptr;

    // Printing: the report that lays the editor's document out on pages.
    printing::PrintReport Report;
    void PreparePrint();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;             // however closed
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSummary();
    void SetFileName(const QString& name);
    void SetEditorRect();
    void OpenFile(const QString& name);
    void DropFiles(const QStringList& paths);
    void UpdatePasteButtons();
    void ShowModified(bool flag);

    // What the editing area, the tool bar and the font boxes run: reached
    // through them only.
    void EditorSelectionChange();
    void EditorChange();
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void AlignChosen(int value); // 0 left, 1 right, 2 centre
    void ToggleBullets();
    void FontNameChange();
    void FontSizeChange();
    void FileOpen();
    void FileSave();
    void ShowHelp();
    void OpenExport();
    void PrintSummary();
    void PrintSetup();

    void BuildToolBar();
    void BuildFontControls();
    void BuildPopupMenu();
    // The icon is one of the editor's own (":/editor/<icon>.svg").
    QAction* AddButton(const QString& name, const QString& hint, const QString& icon, const QString& text);
    void MergeFormat(const QTextCharFormat& format);
    void SetIndents(const ParagraphIndents& p);
    void StepFontSize(int step);
    bool SaveTo(const QString& path);
    // True when the document may be replaced or closed: it holds no unsaved
    // edits, or the user saved or discarded them.
    bool UnsavedEditsSettled();
    void AttachDocument();
    void AdoptDocument(QTextDocument* doc);
    void FirstIndReleased();
    void LeftIndReleased();
    void RightIndReleased();
    void BindPrinting();

    // While a file loads: no input and no closing; the window still paints.
    struct BusyLoading {
        explicit BusyLoading(SummaryEditor& window);
        ~BusyLoading();
        BusyLoading(const BusyLoading&) = delete;
        BusyLoading& operator=(const BusyLoading&) = delete;
        SummaryEditor& Window;
    };
    bool loading_ = false;
    QString fileName_;
    bool updating_ = false; // the tool bar being set from the text: its handlers stand still

    IndentRuler* ruler_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QLabel* statusLeft_ = nullptr;
    QLabel* statusRight_ = nullptr;
    QComboBox* fontName_ = nullptr;
    QLineEdit* fontSize_ = nullptr;
    QAction* openButton_ = nullptr;
    QAction* saveButton_ = nullptr;
    QAction* printButton_ = nullptr;
    QAction* printSetupButton_ = nullptr;
    QAction* undoButton_ = nullptr;
    QAction* cutButton_ = nullptr;
    QAction* copyButton_ = nullptr;
    QAction* pasteButton_ = nullptr;
    QAction* boldButton_ = nullptr;
    QAction* italicButton_ = nullptr;
    QAction* underlineButton_ = nullptr;
    QAction* leftAlign_ = nullptr;
    QAction* centerAlign_ = nullptr;
    QAction* rightAlign_ = nullptr;
    QAction* bulletsButton_ = nullptr;
    QAction* exportButton_ = nullptr;
    QAction* helpButton_ = nullptr;

    SummaryEditorSettings settings_;
    help::HtmlHelp& help_;
    MessageHandler messages_;
    std::shared_ptr<const SummaryEditorServices> services_;
    std::unique_ptr<SummaryWriter> writer_;
    QActionGroup* alignGroup_ = nullptr;
};

// The caption for a document name.
QString SummaryCaption(const QString& fileName);
// The save dialog's name with ".RTF" added when it has no extension.
QString WithDefaultExtension(const QString& path);
// Font families as the font list shows them: face names without the
// foundry Qt adds to tell alike families apart, sorted, each once.
QStringList FaceNames(const QStringList& families);
// The message for a size box that holds no integer.
QString InvalidIntegerText(const QString& text);

} // namespace merlow::summary
