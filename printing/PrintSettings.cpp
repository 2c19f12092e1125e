/*
 * Lists the stored page settings in one table that ties a name to a PrintSettings field and a
 * default text. ReadPrintSettings and WritePrintSettings walk it, so a setting is loaded and saved
 * once it has a row here. A freshly made PrintSettings holds zeros and empty texts instead of
 * these defaults: ScaleFactor starts as 0 and becomes 100 only by reading.
 */
#include "printing/PrintSettings.h"

#include <array>

namespace merlow::printing {

using P = PrintSettings;

// The field's type picks the variant's alternative and with it the way the value is stored, so
// changing a field from int32_t to bool needs no change in its row. Defaults of numbers and flags
// pass through toInt and must therefore be plain integers. Lengths are thousandths of a
// millimetre: the default page is 210 x 297 mm with a left margin of 21.4 mm.
std::span<const PrintSettingField> PrintSettingFields() {
    // Keep the 45 in step with the rows. One row too many does not compile, but one too few leaves
    // a last entry with a null name and a null member pointer, which the readers and writers of
    // the table would follow.
    static const std::array<PrintSettingField, 45> fields = {{
        {"CenterOnPageH", &P::CenterOnPageH, "0"},
        {"CenterOnPageV", &P::CenterOnPageV, "0"},
        {"DMPaper", &P::DMPaper, "9"},
        {"FitToPagesByTall", &P::FitToPagesByTall, "1"},
        {"FitToPagesByWide", &P::FitToPagesByWide, "1"},
        {"Footer", &P::Footer, "6350"},
        {"GrayShading", &P::GrayShading, "0"},
        {"Header", &P::Header, "6100"},
        {"MarginsBottom", &P::MarginsBottom, "12700"},
        {"MarginsLeft", &P::MarginsLeft, "21400"},
        {"MarginsRight", &P::MarginsRight, "12700"},
        {"MarginsTop", &P::MarginsTop, "18300"},
        {"MeasurementUnits", &P::MeasurementUnits, "muDefault"},
        {"PageFooterCenterTextAlignY", &P::PageFooterCenterTextAlignY, "taBottom"},
        {"PageFooterLeftTextAlignY", &P::PageFooterLeftTextAlignY, "taBottom"},
        {"PageFooterRightTextAlignY", &P::PageFooterRightTextAlignY, "taBottom"},
        {"PageFooterFontCharset", &P::PageFooterFontCharset, "1"},
        {"PageFooterFontColor", &P::PageFooterFontColor, "0"},
        {"PageFooterFontHeight", &P::PageFooterFontHeight, "-11"},
        {"PageFooterFontName", &P::PageFooterFontName, "Times New Roman"},
        {"PageFooterPitch", &P::PageFooterPitch, "fpDefault"},
        {"PageFooterFontSize", &P::PageFooterFontSize, "8"},
        {"PageFooterFontStyle", &P::PageFooterFontStyle, ""},
        {"PageHeaderCenterTextAlignY", &P::PageHeaderCenterTextAlignY, "taTop"},
        {"PageHeaderLeftTextAlignY", &P::PageHeaderLeftTextAlignY, "taTop"},
        {"PageHeaderRightTextAlignY", &P::PageHeaderRightTextAlignY, "taTop"},
        {"PageHeaderFontCharset", &P::PageHeaderFontCharset, "1"},
        {"PageHeaderFontColor", &P::PageHeaderFontColor, "0"},
        {"PageHeaderFontHeight", &P::PageHeaderFontHeight, "-11"},
        {"PageHeaderFontName", &P::PageHeaderFontName, "Arial"},
        {"PageHeaderPitch", &P::PageHeaderPitch, "fpDefault"},
        {"PageHeaderFontSize", &P::PageHeaderFontSize, "8"},
        {"PageHeaderFontStyle", &P::PageHeaderFontStyle, "B"},
        {"PageOrder", &P::PageOrder, "poOverThenDown"},
        {"PageSizeX", &P::PageSizeX, "210000"},
        {"PageSizeY", &P::PageSizeY, "297000"},
        {"ReverseTitlesOnEvenPages", &P::ReverseTitlesOnEvenPages, "0"},
        {"ReportTitleMode", &P::ReportTitleMode, "tmOnFirstPage"},
        {"ScaleFactor", &P::ScaleFactor, "100"},
        {"ScaleMode", &P::ScaleMode, "smFit"},
        {"ShowPageFooter", &P::ShowPageFooter, "1"},
        {"ShowPageHeader", &P::ShowPageHeader, "0"},
        {"ShrinkToPageWidth", &P::ShrinkToPageWidth, "1"},
        {"Orientation", &P::Orientation, "poPortrait"},
        {"PageNumberFormat", &P::PageNumberFormat, "pnfNumeral"},
    }};
    // The span points into the static array, so it stays valid after the return.
    return fields;
}

} // namespace merlow::printing
