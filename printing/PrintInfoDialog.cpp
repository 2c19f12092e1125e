/*
 * Shows a fixed-size notice before a print preview and reports whether the user chose to go on.
 * The constructor lays out five paragraphs beside three buttons, using NewLabel and NewButton for
 * their common look. Proceed and Exit lead straight to QDialog's accept and reject, which end the
 * modal run in ShowPrintInfo; Help leaves the window open and borrows the caller's help object for
 * one topic.
 */
#include "printing/PrintInfoDialog.h"

#include "base/ProgramFolders.h"
#include "help/HtmlHelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace merlow::printing {

PrintInfoDialog::PrintInfoDialog(help::HtmlHelp& help, QWidget* parent) : QDialog(parent), help_(help) {
    setObjectName(QStringLiteral("frmPreSetup"));
    // This replaces the whole set of window flags, so a title bar feature not listed here is not
    // asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Set on the window itself, so the labels and buttons inherit it.
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* paragraph1 = NewLabel("RzLabel1", QStringLiteral("Click Proceed to display a print preview window. This allows "
                                                         "margin setting."));
    auto* paragraph2 = NewLabel("RzLabel2", QStringLiteral("You can click the page-setup button to set header and footer "
                                                         "parameters, paper size etc etc."));
    auto* paragraph3 = NewLabel("RzLabel3", QStringLiteral("After closing the preview window you will be given the option "
                                                         "of saving your changes as default settings for this "
                                                         "workstation."));
    auto* paragraph4 = NewLabel("RzLabel4", QStringLiteral("Note that printer selection and paper source are not saved "
                                                         "and so wil l not be applied to subsequent printing."));
    auto* paragraph5 = NewLabel("RzLabel5", QStringLiteral("Thus Quillmark always defaults to the default printer and "
                                                         "paper source settings.  To alter these, you have to change "
                                                         "the workstation's default printer/source or change the "
                                                         "printer/source at the time of printing."));
    for (QLabel* label : {paragraph1, paragraph2, paragraph3, paragraph4, paragraph5})
        texts->addWidget(label);
    texts->addStretch(1);

    auto* buttons = new QVBoxLayout;
    auto* proceedButton = NewButton("RzBitBtn_Proceed", QStringLiteral("Proceed"), QStyle::SP_DialogOkButton);
    auto* exitButton = NewButton("RzBitBtn_Exit", QStringLiteral("Exit"), QStyle::SP_DialogCancelButton);
    auto* helpButton = NewButton("RzBitBtn_Help", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
    // Enter presses Proceed even while another button has the focus, because NewButton turns
    // autoDefault off; otherwise the focused button would take over as the default.
    proceedButton->setDefault(true);
    buttons->addWidget(proceedButton);
    buttons->addWidget(exitButton);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    connect(proceedButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &PrintInfoDialog::ShowHelp);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(texts, 1);
    layout->addLayout(buttons);
    // The size follows neither the texts nor the font, so check that everything still fits after
    // changing either.
    setFixedSize(472, 189);
}

QLabel* PrintInfoDialog::NewLabel(const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // Keeps Qt from guessing the format: any markup in a text would be shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette navy = label->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label->setPalette(navy);
    return label;
}

// The icon is a QStyle::StandardPixmap value passed as int, which spares the header from including
// QStyle; other numbers have no meaning here.
QPushButton* PrintInfoDialog::NewButton(const char* name, const QString& text, int icon) {
    auto* button = new QPushButton(style()->standardIcon(QStyle::StandardPixmap(icon)), text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Switches the borrowed help object to the summary's file for one call and then puts the owner's
// file back. The name is copied first, since it could not be read back after SetChmFile. An early
// return added in between would leave the owner's help on the wrong file.
void PrintInfoDialog::ShowHelp() {
    const QString ownersFile = help_.ChmFile();
    help_.SetChmFile(DataFolder() + help::kSummaryHelpFile);
    help_.ShowContext(help::kHelpPrintSetup);
    help_.SetChmFile(ownersFile);
}

// Closing the window by its title bar or with Escape counts as a rejection, so it returns false
// just as Exit does.
bool ShowPrintInfo(help::HtmlHelp& help, QWidget* parent) {
    PrintInfoDialog window(help, parent);
    window.setWindowTitle(kPrintInfoCaption);
    return window.exec() == QDialog::Accepted;
}

} // namespace merlow::printing
