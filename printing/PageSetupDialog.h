#pragma once
// The page setup of a report: every page and report setting, on tabs. It
// edits a copy and hands it back on OK. Only what the user changed is
// written back, so a value that a control cannot show exactly (a length in
// inches, a font size in a profile's pixel height, a number beyond a box's
// range) comes back as it went in.

#include "summary/UPageSetupBindings.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace merlow {

class TLengthBox;

// The controls of one page header or footer.
class TTitleEditor : public QWidget {
    Q_OBJECT
public:
    using TitleOf = TPrintTitle& (*)(TPrintReportSettings&);
    using ShownOf = bool& (*)(TPrintReportSettings&);
    TTitleEditor(const QString& showText, QWidget* parent = nullptr);
    void Bind(const TPrintReportSettings& settings, TitleOf title, ShownOf shown, TSettingBindings& bindings);

    QCheckBox* Shown = nullptr;
    QPlainTextEdit* Text[3] = {}; // left, centre, right
    QComboBox* AlignY[3] = {};
    QComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
    QCheckBox* Bold = nullptr;
    QCheckBox* Italic = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* StrikeOut = nullptr;
    QPushButton* FontColor = nullptr;
    QLabel* FixedSidesNote = nullptr; // shown when the left and right parts are the program's

    int32_t Color() const { return color_; }
    void SetColor(int32_t color); // 0x00BBGGRR

private:
    QWidget* BuildFontRow();
    void ChooseColor();

    int32_t color_ = 0;
};

class TfrmPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPageSetup(const TPrintReportSettings& settings, QWidget* parent = nullptr);

    // The settings given, with the user's changes.
    TPrintReportSettings Result() const;
    // OK is refused, with the reason, while the page leaves nothing to print on.
    void done(int result) override;

    QTabWidget* Tabs = nullptr;
    // Page
    QComboBox* Paper = nullptr;
    TLengthBox* PaperWidth = nullptr;
    TLengthBox* PaperHeight = nullptr;
    QComboBox* Orientation = nullptr;
    QComboBox* Units = nullptr;
    QComboBox* Order = nullptr;
    QCheckBox* GrayShading = nullptr;
    QComboBox* NumberFormat = nullptr;
    QCheckBox* ReverseTitles = nullptr;
    QComboBox* TitleMode = nullptr;
    // Margins
    TLengthBox* MarginLeft = nullptr;
    TLengthBox* MarginTop = nullptr;
    TLengthBox* MarginRight = nullptr;
    TLengthBox* MarginBottom = nullptr;
    TLengthBox* HeaderDistance = nullptr;
    TLengthBox* FooterDistance = nullptr;
    QCheckBox* CenterH = nullptr;
    QCheckBox* CenterV = nullptr;
    // Header, Footer
    TTitleEditor* Header = nullptr;
    TTitleEditor* Footer = nullptr;
    // Scaling
    QRadioButton* Adjust = nullptr;
    QRadioButton* Fit = nullptr;
    QSpinBox* ScaleFactor = nullptr;
    QSpinBox* FitWide = nullptr;
    QSpinBox* FitTall = nullptr;
    QCheckBox* ShrinkToWidth = nullptr;

private:
    QWidget* BuildPageTab();
    QWidget* BuildMarginsTab();
    QWidget* BuildScalingTab();
    void LoadPage();
    void LoadMargins();
    void LoadScaling();
    void BindPaper();
    void PaperChosen();
    void SizeEdited();
    void UnitsChosen();

    TPrintReportSettings settings_;
    TSettingBindings bindings_;
    bool syncing_ = false;
};

// Shows the page setup over `parent`; on OK the changes land in `settings`.
bool EditPageSetup(TPrintReportSettings& settings, QWidget* parent);

} // namespace merlow
