#pragma once
// The page setup of a report: every page and report setting, on tabs. It
// edits a copy and hands it back on OK. Only what the user changed is
// written back, so a value that a control cannot show exactly (a length in
// inches, a font size in a profile's pixel height, a number beyond a box's
// range) comes back as it went in.

#include "base/Messages.h"
#include "printing/PrintPage.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace merlow::printing {

class LengthBox;
class PageSetupBindings;
class TitleEditor;

// The dialog's controls, each bound to its settings by one table and named
// (objectName) as here, so that tests find them as a user does.
struct PageSetupControls {
    QTabWidget* Tabs = nullptr;
    // Page
    QComboBox* Paper = nullptr;
    LengthBox* PaperWidth = nullptr;
    LengthBox* PaperHeight = nullptr;
    QComboBox* Orientation = nullptr;
    QComboBox* Units = nullptr;
    QComboBox* Order = nullptr;
    QCheckBox* GrayShading = nullptr;
    QComboBox* NumberFormat = nullptr;
    QCheckBox* ReverseTitles = nullptr;
    QComboBox* TitleMode = nullptr;
    // Margins
    LengthBox* MarginLeft = nullptr;
    LengthBox* MarginTop = nullptr;
    LengthBox* MarginRight = nullptr;
    LengthBox* MarginBottom = nullptr;
    LengthBox* HeaderDistance = nullptr;
    LengthBox* FooterDistance = nullptr;
    QCheckBox* CenterH = nullptr;
    QCheckBox* CenterV = nullptr;
    // Header, Footer
    TitleEditor* Header = nullptr;
    TitleEditor* Footer = nullptr;
    // Scaling
    QRadioButton* Adjust = nullptr;
    QRadioButton* Fit = nullptr;
    QSpinBox* ScaleFactor = nullptr;
    QSpinBox* FitWide = nullptr;
    QSpinBox* FitTall = nullptr;
    QCheckBox* ShrinkToWidth = nullptr;
};

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(const ReportSettings& settings, const MessageHandler& messages, QWidget* parent = nullptr);
    ~PageSetupDialog() override;

    // The settings given, with the user's changes.
    ReportSettings Result() const;
    // OK is refused, with the reason, while the page leaves nothing to print on.
    void done(int result) override;

private:
    QWidget* BuildPageTab();
    QWidget* BuildMarginsTab();
    QWidget* BuildScalingTab();
    void PaperChosen();
    void SizeEdited();
    void UnitsChosen();

    ReportSettings settings_;
    MessageHandler messages_;
    PageSetupControls c_;
    std::unique_ptr<PageSetupBindings> bindings_; // every control's row, for showing and writing back
    bool syncing_ = false;
};

// Shows the page setup over `parent`; on OK the changes land in `settings`.
bool EditPageSetup(ReportSettings& settings, const MessageHandler& messages, QWidget* parent);

} // namespace merlow::printing
