#pragma once
// The help of a window: which compiled help file, and a viewer that opens
// on the topic of a numeric context id.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace merlow::help {

class HelpViewer;

// The help files and the context ids of the windows that open them.
inline const QString kMainHelpFile = QStringLiteral("Merlow.chm");
inline const QString kSummaryHelpFile = QStringLiteral("Dazezira.chm");
constexpr int kHelpMainWindow = 2000;
constexpr int kHelpCalibrationEditor = 3060;
constexpr int kHelpSummaryEditor = 2700;
constexpr int kHelpSummaryExport = 2730;
constexpr int kHelpUpdate = 4000;
constexpr int kHelpPrintSetup = 4530;

class HtmlHelp {
public:
    explicit HtmlHelp(QWidget* owner) : owner_(owner) {}
    ~HtmlHelp();

    void SetChmFile(const QString& path) { chmFile_ = path; }
    QString ChmFile() const { return chmFile_; }
    // Shows the mapped topic; a missing file or an unmapped id shows what
    // the viewer can (the first topic, or an empty page), and says nothing.
    void ShowContext(int contextId);
    HelpViewer* Viewer() const;
    void Close();

private:
    QWidget* owner_;
    QString chmFile_;
    QPointer<HelpViewer> viewer_;
};

} // namespace merlow::help
