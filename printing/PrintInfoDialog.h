#pragma once
// The small window shown before the summary's print preview: it says what
// the preview offers and what will be kept, and lets the user go on or stop.

#include <QDialog>

class QLabel;
class QPushButton;

namespace merlow::help {
class HtmlHelp;
} // namespace merlow::help

namespace merlow {
}

namespace merlow::printing {

inline const QString kPrintInfoCaption = QStringLiteral(" Summary builder SUMMARY printing setup");

class PrintInfoDialog : public QDialog {
    Q_OBJECT
public:
    // The help front end is borrowed for the window's Help button; the file
    // it had is given back afterwards, so its owner's help stays its own.
    explicit PrintInfoDialog(help::HtmlHelp& help, QWidget* parent = nullptr);

private:
    void ShowHelp(); // the Help button's

    QLabel* NewLabel(const char* name, const QString& text);
    QPushButton* NewButton(const char* name, const QString& text, int icon);

    help::HtmlHelp& help_;
};

// Creates the window, sets its caption, shows it modally over `parent` and
// destroys it: true when the user chose Proceed.
bool ShowPrintInfo(help::HtmlHelp& help, QWidget* parent);

} // namespace merlow::printing
