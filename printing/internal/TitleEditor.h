#pragma once
// The controls of one page header or footer in the page setup: shown or not,
// the three parts' lines and vertical alignments, and the title's font.

#include <QPushButton>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace merlow::printing {

// The four style boxes of a font, shown and read as the style's stored
// letters ("BI").
class FontStyleBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString storedText READ StoredText WRITE SetStoredText)
public:
    explicit FontStyleBox(QWidget* parent = nullptr);
    QString StoredText() const;
    void SetStoredText(const QString& letters);

    QCheckBox* Bold = nullptr;
    QCheckBox* Italic = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* StrikeOut = nullptr;
};

// A button that shows a font colour and lets the user choose another,
// shown and read as the stored 32-bit value 0x00BBGGRR.
class ColorButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString storedText READ StoredText WRITE SetStoredText)
public:
    explicit ColorButton(QWidget* parent = nullptr);
    int32_t Color() const { return color_; }
    void SetColor(int32_t color);
    QString StoredText() const { return QString::number(color_); }
    void SetStoredText(const QString& text) { SetColor(text.toInt()); }

private:
    void Choose();
    int32_t color_ = 0;
};

class TitleEditor : public QWidget {
    Q_OBJECT
public:
    // `part` ("Header", "Footer") begins the names of the editor's controls
    // (partShown, partFontSize...), by which the page setup binds them.
    TitleEditor(const QString& part, const QString& showText, QWidget* parent = nullptr);

    // The left and right parts are the program's: read-only, and said so.
    void SetSidesFixed(bool fixed);

    QCheckBox* Shown = nullptr;
    QPlainTextEdit* Text[3] = {}; // left, centre, right
    QComboBox* AlignY[3] = {};
    QComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
    FontStyleBox* FontStyle = nullptr;
    QCheckBox* Bold = nullptr; // FontStyle's boxes
    QCheckBox* Italic = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* StrikeOut = nullptr;
    ColorButton* FontColor = nullptr;
    QLabel* FixedSidesNote = nullptr; // shown when the left and right parts are the program's

    int32_t Color() const { return FontColor->Color(); }
    void SetColor(int32_t color) { FontColor->SetColor(color); } // 0x00BBGGRR

private:
    QWidget* BuildFontRow(const QString& part);
};

} // namespace merlow::printing
