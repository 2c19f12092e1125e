// The summary editor's printing: the print dialog, and the print setup with
// its information window, preview and the question of keeping the settings.
#include "summary/UfrmRtf.h"

#include "base/UMessages.h"
#include "settings/UIniData.h"
#include "summary/UPrintPreview.h"
#include "summary/USummaryPrint.h"
#include "summary/UfrmPreSetup.h"

#include <QAction>
#include <QPrinter>
#include <QTextCursor>
#include <QTextEdit>

namespace merlow {
namespace {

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
    merlow::PreparePrint(dxCP_Rtf, cursor.hasSelection());
}

void TfrmRtf::PrintSummary() {
    PreparePrint();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Calibration summary"));
    if (AskPrinter ? AskPrinter(printer) : AskWithPrintDialog(printer, this))
        dxCP_Rtf.Print(printer);
}

void TfrmRtf::PrintSetup() {
    // The information window stands over the main window, as the editor does.
    QWidget* over = parentWidget() ? parentWidget()->window() : this;
    if (!(AskPreSetup ? AskPreSetup() : ShowPreSetup(help_, over)))
        return;
    PreparePrint();
    if (ShowPreview)
        ShowPreview();
    else
        ShowPrintPreview(dxCP_Rtf, this);
    if (ShowMessage({kMessageTitle, kSaveDefaultsQuestion, MessageIcon::Question, MessageButtons::YesNo}) !=
        MessageAnswer::Yes)
        return;
    CapturePrintSettings(dxCP_Rtf.Settings);
    WritePrintSettings('S');
}

} // namespace merlow
