#include "printing/internal/TitleEditor.h"

#include "printing/internal/PageSetupBindings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace merlow::printing {
namespace {

// The stored colour is 0x00BBGGRR.
QColor ToColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
int32_t FromColor(const QColor& color) { return color.red() | color.green() << 8 | color.blue() << 16; }

} // namespace

TitleEditor::TitleEditor(const QString& showText, QWidget* parent) : QWidget(parent) {
    Shown = new QCheckBox(showText, this);
    auto* parts = new QGridLayout;
    const char* names[3] = {"Left", "Centre", "Right"};
    for (int i = 0; i < 3; ++i) {
        Text[i] = new QPlainTextEdit(this);
        Text[i]->setTabChangesFocus(true);
        Text[i]->setMinimumWidth(120);
        AlignY[i] = new QComboBox(this);
        AddChoice(AlignY[i], QStringLiteral("Top"), int(TextAlignY::Top));
        AddChoice(AlignY[i], QStringLiteral("Centre"), int(TextAlignY::CenterY));
        AddChoice(AlignY[i], QStringLiteral("Bottom"), int(TextAlignY::Bottom));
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
    layout->addWidget(BuildFontRow());
}

QWidget* TitleEditor::BuildFontRow() {
    auto* row = new QWidget(this);
    FontName = new QComboBox(row);
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    FontSize = new QSpinBox(row);
    FontSize->setRange(1, 999);
    FontSize->setSuffix(QStringLiteral(" pt"));
    Bold = new QCheckBox(QStringLiteral("Bold"), row);
    Italic = new QCheckBox(QStringLiteral("Italic"), row);
    Underline = new QCheckBox(QStringLiteral("Underline"), row);
    StrikeOut = new QCheckBox(QStringLiteral("Strike out"), row);
    FontColor = new QPushButton(QStringLiteral("Colour..."), row);
    connect(FontColor, &QPushButton::clicked, this, &TitleEditor::ChooseColor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Font:"), row));
    layout->addWidget(FontName, 1);
    layout->addWidget(FontSize);
    for (QWidget* w : {static_cast<QWidget*>(Bold), static_cast<QWidget*>(Italic),
                       static_cast<QWidget*>(Underline), static_cast<QWidget*>(StrikeOut),
                       static_cast<QWidget*>(FontColor)})
        layout->addWidget(w);
    return row;
}

void TitleEditor::SetColor(int32_t color) {
    color_ = color;
    QPixmap swatch(12, 12);
    swatch.fill(ToColor(color));
    FontColor->setIcon(QIcon(swatch));
}

void TitleEditor::ChooseColor() {
    const QColor chosen = QColorDialog::getColor(ToColor(color_), this, QStringLiteral("Font colour"));
    if (chosen.isValid())
        SetColor(FromColor(chosen));
}

void TitleEditor::SetSidesFixed(bool fixed) {
    for (QPlainTextEdit* side : {Text[0], Text[2]})
        side->setReadOnly(fixed);
    FixedSidesNote->setVisible(fixed);
}

} // namespace merlow::printing
