#pragma once
// The controls of one page header or footer in the page setup: shown or not,
// the three parts' lines and vertical alignments, and the title's font.

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace merlow::printing {

class TitleEditor : public QWidget {
    Q_OBJECT
public:
    explicit TitleEditor(const QString& showText, QWidget* parent = nullptr);

    // The left and right parts are the program's: read-only, and said so.
    void SetSidesFixed(bool fixed);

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

} // namespace merlow::printing
