/*
 * Builds the controls for editing one page title and converts between them and the stored forms of
 * font style and colour. TitleEditor creates its widgets in the constructor, with the font row
 * made by BuildFontRow from a FontStyleBox and a ColorButton. The widgets are public and hold the
 * edited values themselves, and Qt's parent ownership deletes them.
 */
#include "printing/internal/TitleEditor.h"

#include "printing/PrintConfig.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace merlow::printing {
namespace {

// The stored colour is 0x00BBGGRR.
QColor ToColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
// Packs red lowest and drops alpha: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
int32_t FromColor(const QColor& color) { return color.red() | color.green() << 8 | color.blue() << 16; }

} // namespace

FontStyleBox::FontStyleBox(QWidget* parent) : QWidget(parent) {
    Bold = new QCheckBox(QStringLiteral("Bold"), this);
    Italic = new QCheckBox(QStringLiteral("Italic"), this);
    Underline = new QCheckBox(QStringLiteral("Underline"), this);
    StrikeOut = new QCheckBox(QStringLiteral("Strike out"), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : {Bold, Italic, Underline, StrikeOut})
        layout->addWidget(box);
}

QString FontStyleBox::StoredText() const {
    // The four values are passed by position, so their order has to match the members of
    // FontStyles.
    return FontStylesToText({Bold->isChecked(), Italic->isChecked(), Underline->isChecked(), StrikeOut->isChecked()});
}

// Sets all four boxes, so a style whose letter is absent gets cleared.
void FontStyleBox::SetStoredText(const QString& letters) {
    const FontStyles style = FontStylesFromText(letters);
    Bold->setChecked(style.bold);
    Italic->setChecked(style.italic);
    Underline->setChecked(style.underline);
    StrikeOut->setChecked(style.strikeOut);
}

ColorButton::ColorButton(QWidget* parent) : QPushButton(QStringLiteral("Colour..."), parent) {
    connect(this, &QPushButton::clicked, this, &ColorButton::Choose);
    // Draws the first swatch, so the icon agrees with color_ from the start.
    SetColor(0);
}

// The one place that changes color_, which keeps the swatch in step with it. All 32 bits are kept,
// though the swatch shows just the lower three bytes.
void ColorButton::SetColor(int32_t color) {
    color_ = color;
    QPixmap swatch(12, 12);
    swatch.fill(ToColor(color));
    setIcon(QIcon(swatch));
}

void ColorButton::Choose() {
    const QColor chosen = QColorDialog::getColor(ToColor(color_), this, QStringLiteral("Font colour"));
    // A cancelled dialog returns an invalid colour, and the old value stays, top byte included. A
    // chosen colour has a top byte of 0.
    if (chosen.isValid())
        SetColor(FromColor(chosen));
}

// With `part` "Header" the names come out as HeaderShown, HeaderLeftAlign or HeaderFontSize.
// Changing a suffix or an entry of `names` breaks whatever looks the controls up by name.
TitleEditor::TitleEditor(const QString& part, const QString& showText, QWidget* parent) : QWidget(parent) {
    Shown = new QCheckBox(showText, this);
    Shown->setObjectName(part + QStringLiteral("Shown"));
    auto* parts = new QGridLayout;
    const char* names[3] = {"Left", "Centre", "Right"};
    for (int i = 0; i < 3; ++i) {
        Text[i] = new QPlainTextEdit(this);
        // Tab moves on to the next control instead of putting a tab character into the title.
        Text[i]->setTabChangesFocus(true);
        Text[i]->setMinimumWidth(120);
        AlignY[i] = new QComboBox(this);
        AlignY[i]->setObjectName(part + QLatin1String(names[i]) + QStringLiteral("Align"));
        parts->addWidget(new QLabel(QString::fromLatin1(names[i]), this), 0, i);
        parts->addWidget(Text[i], 1, i);
        parts->addWidget(AlignY[i], 2, i);
    }
    auto* hint = new QLabel(QStringLiteral("[Page #] and [Total Pages] are replaced on every page."), this);
    hint->setWordWrap(true);
    FixedSidesNote = new QLabel(QStringLiteral("The left and right parts are filled in by the program each time "
                                               "it prints; only the centre part is yours to change."),
                                this);
    FixedSidesNote->setWordWrap(true);
    FixedSidesNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Shown);
    layout->addLayout(parts, 1);
    layout->addWidget(hint);
    layout->addWidget(FixedSidesNote);
    layout->addWidget(BuildFontRow(part));
}

// Must run in the constructor, since it fills the public font pointers that Color() and SetColor()
// use without a check. The caller places the returned row in its layout.
QWidget* TitleEditor::BuildFontRow(const QString& part) {
    auto* row = new QWidget(this);
    FontName = new QComboBox(row);
    // Being editable, the box can also hold a family that is not installed here. NoInsert keeps
    // typed names out of the list.
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    FontSize = new QSpinBox(row);
    FontSize->setRange(1, 999);
    FontSize->setSuffix(QStringLiteral(" pt"));
    FontStyle = new FontStyleBox(row);
    // Second pointers to the boxes that FontStyle owns, so they can be taken only after it exists.
    Bold = FontStyle->Bold;
    Italic = FontStyle->Italic;
    Underline = FontStyle->Underline;
    StrikeOut = FontStyle->StrikeOut;
    FontColor = new ColorButton(row);
    FontName->setObjectName(part + QStringLiteral("FontName"));
    FontSize->setObjectName(part + QStringLiteral("FontSize"));
    FontStyle->setObjectName(part + QStringLiteral("FontStyle"));
    FontColor->setObjectName(part + QStringLiteral("FontColor"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Font:"), row));
    layout->addWidget(FontName, 1);
    layout->addWidget(FontSize);
    layout->addWidget(FontStyle);
    layout->addWidget(FontColor);
    return row;
}

void TitleEditor::SetSidesFixed(bool fixed) {
    // Index 0 is left and 2 is right, as laid out in the constructor. The centre text, the
    // alignments and the font stay editable.
    for (QPlainTextEdit* side : {Text[0], Text[2]})
        side->setReadOnly(fixed);
    FixedSidesNote->setVisible(fixed);
}

} // namespace merlow::printing
