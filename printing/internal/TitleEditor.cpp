// One page header or footer in the page setup: shown or not, the three
// parts' lines and vertical alignments, and the title's font.
#include "summary/UfrmPageSetup.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace merlow {
namespace {

constexpr QStringList TPrintTitle::*kParts[3] = {&TPrintTitle::LeftTitle, &TPrintTitle::CenterTitle,
                                                  &TPrintTitle::RightTitle};
constexpr TextAlignY TPrintTitle::*kAlignments[3] = {&TPrintTitle::LeftTextAlignY, &TPrintTitle::CenterTextAlignY,
                                                      &TPrintTitle::RightTextAlignY};

// The stored colour is 0x00BBGGRR.
QColor ToColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
int32_t FromColor(const QColor& color) { return color.red() | color.green() << 8 | color.blue() << 16; }

} // namespace

TTitleEditor::TTitleEditor(const QString& showText, QWidget* parent) : QWidget(parent) {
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

QWidget* TTitleEditor::BuildFontRow() {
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
    connect(FontColor, &QPushButton::clicked, this, &TTitleEditor::ChooseColor);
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

void TTitleEditor::SetColor(int32_t color) {
    color_ = color;
    QPixmap swatch(12, 12);
    swatch.fill(ToColor(color));
    FontColor->setIcon(QIcon(swatch));
}

void TTitleEditor::ChooseColor() {
    const QColor chosen = QColorDialog::getColor(ToColor(color_), this, QStringLiteral("Font colour"));
    if (chosen.isValid())
        SetColor(FromColor(chosen));
}

void TTitleEditor::Bind(const TPrintReportSettings& settings, TitleOf title, ShownOf shown,
                        TSettingBindings& bindings) {
    TPrintReportSettings copy = settings;
    const TPrintTitle& t = title(copy);
    Shown->setChecked(shown(copy));
    bindings.Keep([this] { return Shown->isChecked(); },
                  [shown](TPrintReportSettings& s, bool on) { shown(s) = on; });
    for (int i = 0; i < 3; ++i) {
        Text[i]->setPlainText((t.*kParts[i]).join(QLatin1Char('\n')));
        bindings.Keep([edit = Text[i]] { return edit->toPlainText(); },
                      [title, part = kParts[i]](TPrintReportSettings& s, const QString& text) {
                          title(s).*part = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
                      });
        SelectChoice(AlignY[i], int(t.*kAlignments[i]));
        bindings.Keep([box = AlignY[i]] { return ChosenValue(box); },
                      [title, align = kAlignments[i]](TPrintReportSettings& s, int v) {
                          title(s).*align = TextAlignY(v);
                      });
    }
    for (QPlainTextEdit* side : {Text[0], Text[2]})
        side->setReadOnly(settings.TitleSidesFixed);
    FixedSidesNote->setVisible(settings.TitleSidesFixed);
    FontName->setEditText(t.Font.Name);
    bindings.Keep([this] { return FontName->currentText(); },
                  [title](TPrintReportSettings& s, const QString& name) { title(s).Font.Name = name; });
    FontSize->setValue(t.Font.Size());
    bindings.Keep([this] { return FontSize->value(); },
                  [title](TPrintReportSettings& s, int size) { title(s).Font.SetSize(size); });
    Bold->setChecked(t.Font.Style.bold);
    Italic->setChecked(t.Font.Style.italic);
    Underline->setChecked(t.Font.Style.underline);
    StrikeOut->setChecked(t.Font.Style.strikeOut);
    bindings.Keep(
        [this] { return FontStyles{Bold->isChecked(), Italic->isChecked(), Underline->isChecked(), StrikeOut->isChecked()}; },
        [title](TPrintReportSettings& s, const FontStyles& style) { title(s).Font.Style = style; });
    SetColor(t.Font.Color);
    bindings.Keep([this] { return color_; }, [title](TPrintReportSettings& s, int32_t c) { title(s).Font.Color = c; });
}

} // namespace merlow
