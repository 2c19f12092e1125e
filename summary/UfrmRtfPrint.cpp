// The summary editor's printing: the print dialog, and the print setup with
// its information window, preview and the question of keeping the settings.
#include "summary/UfrmRtf.h"

#include "base/UMessages.h"
#include "settings/UPrintConfig.h"
#include "summary/UPrintPreview.h"
#include "summary/USummaryPrint.h"
#include "summary/UfrmPreSetup.h"

#include <QAction>
#include <QPrinter>
#include <QTextCursor>
#include <QTextEdit>

namespace merlow {
namespace {

const QString kNoPrintableAreaText =
    QStringLiteral("The stored page settings leave nothing to print on; change them in the preview's page setup.\n\n");

const QString kSaveDefaultsQuestion =
    QStringLiteral("Do you want to save your changes as defaults for this workstation ?");

} // namespace

void TfrmRtf::BindPrinting() {
    connect(ToolButton_Print, &QAction::triggered, this, &TfrmRtf::PrintSummary);
    connect(ToolButton_PrintSetup, &QAction::triggered, this, &TfrmRtf::PrintSetup);
}

void TfrmRtf::PreparePrint() {
    const QTextCursor cursor = Editor->textCursor();
    dxCP_Rtf.SetDocument(Editor->document(), cursor.selectionStart(), cursor.selectionEnd());
    merlow::PreparePrint(dxCP_Rtf, settings_.Print, cursor.hasSelection());
}

void TfrmRtf::PrintSummary() {
    PreparePrint();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kSummaryJobTitle);
    const QString what = QLatin1Char('"') + kSummaryJobTitle + QLatin1Char('"');
    // A page that leaves no room to print is said before a printer is chosen.
    const int pages = dxCP_Rtf.PageCount(printer);
    if (pages == 0)
        return ReportPrintFailure(what, dxCP_Rtf.Error());
    if (!(AskPrinter ? AskPrinter(printer) : AskWithPrintDialog(printer, pages, this)))
        return;
    if (PrintOnPrinter(dxCP_Rtf, printer) == 0)
        ReportPrintFailure(what, dxCP_Rtf.Error());
}

void TfrmRtf::PrintSetup() {
    // The information window stands over the main window, as the editor does.
    QWidget* over = parentWidget() ? parentWidget()->window() : this;
    if (!(AskPreSetup ? AskPreSetup() : ShowPreSetup(help_, over)))
        return;
    PreparePrint();
    // A stored page that leaves no room to print is said, and the preview's
    // page setup is where it is mended.
    if (const QString reason = NoPrintableAreaReason(dxCP_Rtf.Settings.PrinterPage); !reason.isEmpty())
        ShowMessage({kMessageTitle, kNoPrintableAreaText + reason, MessageIcon::Warning, MessageButtons::Ok});
    if (ShowPreview)
        ShowPreview();
    else
        ShowPrintPreview(dxCP_Rtf, kSummaryJobTitle, this);
    if (ShowMessage({kMessageTitle, kSaveDefaultsQuestion, MessageIcon::Question, MessageButtons::YesNo}) !=
        MessageAnswer::Yes)
        return;
    CapturePrintSettings(dxCP_Rtf.Settings, settings_.Print);
    KeptPrintSettings = settings_.Print;
}

} // namespace merlow
