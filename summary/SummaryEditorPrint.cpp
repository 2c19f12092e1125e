// The summary editor's printing: the print dialog, and the print setup with
// its information window, preview and the question of keeping the settings.
#include "summary/SummaryEditor.h"

#include "base/Messages.h"
#include "printing/PrintProfile.h"
#include "printing/PrintPreview.h"
#include "printing/SummaryPrint.h"
#include "printing/PrintInfoDialog.h"
#include "printing/PrintQueue.h"

#include <QAction>
#include <QPrinter>
#include <QTextCursor>
#include <QTextEdit>

namespace merlow::summary {
namespace {

const QString kNoPrintableAreaText =
    QStringLiteral("The stored page settings leave nothing to print on; change them in the preview's page setup.\n\n");

const QString kSaveDefaultsQuestion =
    QStringLiteral("Do you want to save your changes as defaults for this workstation ?");

} // namespace

void SummaryEditor::BindPrinting() {
    connect(printButton_, &QAction::triggered, this, &SummaryEditor::PrintSummary);
    connect(printSetupButton_, &QAction::triggered, this, &SummaryEditor::PrintSetup);
}

void SummaryEditor::PreparePrint() {
    const QTextCursor cursor = Editor->textCursor();
    Report.SetDocument(Editor->document(), cursor.selectionStart(), cursor.selectionEnd());
    printing::PreparePrint(Report, settings_.Print, cursor.hasSelection());
}

void SummaryEditor::PrintSummary() {
    PreparePrint();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printing::kSummaryJobTitle);
    const QString what = QLatin1Char('"') + printing::kSummaryJobTitle + QLatin1Char('"');
    // A page that leaves no room to print is said before a printer is chosen.
    const int pages = Report.PageCount(printer);
    if (pages == 0)
        return printing::ReportPrintFailure(what, Report.Error(), messages_);
    if (!(services_->askPrinter ? services_->askPrinter(printer) : printing::AskWithPrintDialog(printer, pages, this)))
        return;
    // A queue that refuses jobs would take nothing and say nothing.
    if (const QString refusal = printing::QueueRefusal(printer); !refusal.isEmpty())
        return printing::ReportPrintFailure(what, refusal, messages_);
    if (printing::PrintOnPrinter(Report, printer) == 0)
        printing::ReportPrintFailure(what, Report.Error(), messages_);
}

void SummaryEditor::PrintSetup() {
    // The information window stands over the main window, as the editor does.
    QWidget* over = parentWidget() ? parentWidget()->window() : this;
    if (!(services_->askPrintInfo ? services_->askPrintInfo() : printing::ShowPrintInfo(help_, over)))
        return;
    PreparePrint();
    // A stored page that leaves no room to print is said, and the preview's
    // page setup is where it is mended.
    if (const QString reason = NoPrintableAreaReason(Report.Settings.PrinterPage); !reason.isEmpty())
        messages_({kMessageTitle, kNoPrintableAreaText + reason, MessageIcon::Warning, MessageButtons::Ok});
    if (services_->showPreview)
        services_->showPreview();
    else
        printing::ShowPrintPreview(Report, printing::kSummaryJobTitle, messages_, this);
    if (messages_({kMessageTitle, kSaveDefaultsQuestion, MessageIcon::Question, MessageButtons::YesNo}) !=
        MessageAnswer::Yes)
        return;
    CopyPrintProfile(Report.Settings, settings_.Print);
    KeptPrintSettings = settings_.Print;
}

} // namespace merlow::summary
