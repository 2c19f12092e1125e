/*
 * Shows a report in Qt's preview dialog, with the orientation, page setup and print buttons
 * rewired to act on the report's settings. The buttons and the paint handler share the caller's
 * one report: a button changes its settings and updates the page widget, whereupon the handler
 * prints the report afresh onto the preview's device. A real print runs through that same handler,
 * which leaves its page count in a local of ShowPrintPreview for the print button to read. The
 * print dialog, the range-aware printing and the failure message also work without a preview.
 */
#include "printing/PrintPreview.h"

#include "base/Messages.h"
#include "printing/PrintReport.h"
#include "printing/PageSetupDialog.h"
#include "printing/PrintQueue.h"

#include <QAction>
#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>

namespace merlow::printing {
namespace {

// Translates in the context of Qt's own dialog, so the result equals a button's text in whatever
// language Qt shows it.
QString PreviewText(const char* text) { return QCoreApplication::translate("QPrintPreviewDialog", text); }

// The preview's tool bar and what it offers, as Qt builds them.
struct PreviewControls {
    QToolBar* toolBar = nullptr;
    QPrintPreviewWidget* pages = nullptr;
    QAction* pageSetup = nullptr;
    QAction* print = nullptr;
    QAction* portrait = nullptr;
    QAction* landscape = nullptr;
};

// Recognises the buttons by their shown text. One that matches nothing stays null, as do all four
// when the tool bar or the page widget is missing, so users of the result must test for null.
PreviewControls FindControls(QPrintPreviewDialog& preview) {
    PreviewControls c;
    c.toolBar = preview.findChild<QToolBar*>();
    c.pages = preview.findChild<QPrintPreviewWidget*>();
    if (!c.toolBar || !c.pages)
        return c;
    for (QAction* action : c.toolBar->actions()) {
        if (action->text() == PreviewText("Page setup"))
            c.pageSetup = action;
        else if (action->text() == PreviewText("Print"))
            c.print = action;
        else if (action->text() == PreviewText("Portrait"))
            c.portrait = action;
        else if (action->text() == PreviewText("Landscape"))
            c.landscape = action;
    }
    return c;
}

// The orientation buttons set the report's orientation, and show it.
void BindOrientation(const PreviewControls& c, PrintReport& report) {
    if (!c.portrait || !c.landscape)
        return;
    // The controls are captured by value because the connections outlive this call; the report is
    // captured by reference and must outlive the preview.
    const auto show = [c, &report] {
        const bool landscape = report.Settings.PrinterPage.Orientation == PageOrientation::Landscape;
        (landscape ? c.landscape : c.portrait)->setChecked(true);
    };
    for (auto [action, orientation] : {std::pair{c.portrait, PageOrientation::Portrait},
                                       std::pair{c.landscape, PageOrientation::Landscape}}) {
        // Drops the handlers Qt connected from the button to the page widget. This has to come
        // before the connect below, whose connection has the same two ends and would be removed
        // too.
        QObject::disconnect(action, &QAction::triggered, c.pages, nullptr);
        QObject::connect(action, &QAction::triggered, c.pages, [c, &report, orientation = orientation] {
            report.Settings.PrinterPage.Orientation = orientation;
            c.pages->updatePreview();
        });
    }
    // Keeps the buttons right when the page setup changed the orientation. setChecked does not
    // emit triggered, so this cannot start another update.
    QObject::connect(c.pages, &QPrintPreviewWidget::previewChanged, c.pages, show);
    show();
}

void AddPageSetup(const PreviewControls& c, PrintReport& report, const MessageHandler& messages, QWidget* preview) {
    auto* action = new QAction(QStringLiteral("Page setup..."), preview);
    action->setObjectName(QStringLiteral("PageSetupAction"));
    action->setToolTip(QStringLiteral("Paper, margins, header and footer, scaling"));
    if (c.pageSetup) {
        action->setIcon(c.pageSetup->icon());
        c.pageSetup->setVisible(false);
    }
    // With no page setup button found the first argument is null, and insertAction then appends
    // the action at the end.
    c.toolBar->insertAction(c.pageSetup, action);
    QObject::connect(action, &QAction::triggered, preview, [c, &report, messages, preview] {
        if (EditPageSetup(report.Settings, messages, preview))
            c.pages->updatePreview();
    });
}

// Printing from the preview asks with the report's print dialog, and says
// so when the report lays out or prints no page.
void ReplacePrint(const PreviewControls& c, PrintReport& report, const int& lastPainted,
                  const MessageHandler& messages, QPrintPreviewDialog* preview) {
    if (!c.print)
        return;
    auto* action = new QAction(c.print->icon(), c.print->text(), preview);
    action->setObjectName(QStringLiteral("PrintAction"));
    c.print->setVisible(false);
    c.toolBar->insertAction(c.print, action);
    QObject::connect(action, &QAction::triggered, preview, [c, &report, &lastPainted, messages, preview] {
        const QString title = QLatin1Char('"') + preview->printer()->docName() + QLatin1Char('"');
        const int pages = report.PageCount(*preview->printer());
        if (pages == 0)
            return ReportPrintFailure(title, report.Error(), messages);
        if (!AskWithPrintDialog(*preview->printer(), pages, preview))
            return;
        // Asked after the dialog, since the user may have picked another printer there.
        if (const QString refusal = QueueRefusal(*preview->printer()); !refusal.isEmpty())
            return ReportPrintFailure(title, refusal, messages);
        // The paint handler runs before print() returns, so lastPainted then holds this job's
        // count and not that of an earlier repaint.
        c.pages->print();
        if (lastPainted == 0)
            return ReportPrintFailure(title, report.Error(), messages);
        preview->accept();
    });
}

} // namespace

bool AskWithPrintDialog(QPrinter& printer, int pages, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    // The dialog's own From/To range, which the report prints itself. The
    // server-side page field of CUPS printers refuses every entry, so it is
    // not offered.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The lower bound keeps the range valid for an empty report: 0 pages give 1 to 1.
    dialog.setMinMax(1, std::max(1, pages));
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, std::max(1, pages));
    for (const char* name : {"pagesRadioButton", "pagesLineEdit"})
        if (auto* pagesField = dialog.findChild<QWidget*>(QLatin1String(name)))
            pagesField->hide();
    return dialog.exec() == QDialog::Accepted;
}

int PrintOnPrinter(PrintReport& report, QPrinter& printer) {
    // Qt reports page 0 when no range was set, and the whole report is printed then. From 2 to 4
    // prints just those pages.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        return report.Print(printer, printer.fromPage(), printer.toPage());
    return report.Print(printer);
}

void ReportPrintFailure(const QString& what, const QString& why, const MessageHandler& messages) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the job's name is not
    // taken for a placeholder.
    messages({kMessageTitle, QStringLiteral("Cannot print %1: %2").arg(what, why), MessageIcon::Error,
              MessageButtons::Ok});
}

void ShowPrintPreview(PrintReport& report, const QString& jobTitle, const MessageHandler& messages,
                      QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobTitle);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    if (parent)
        preview.resize(parent->window()->size());
    int lastPainted = 0;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report, &lastPainted](QPrinter* device) { lastPainted = PrintOnPrinter(report, *device); });
    const PreviewControls controls = FindControls(preview);
    // Without these two widgets the preview still opens, with Qt's own buttons left as they are.
    if (controls.toolBar && controls.pages) {
        BindOrientation(controls, report);
        AddPageSetup(controls, report, messages, &preview);
        ReplacePrint(controls, report, lastPainted, messages, &preview);
    }
    preview.exec();
}

} // namespace merlow::printing
