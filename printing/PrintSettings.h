#pragma once
// The page settings of one print profile as stored: numbers, flags, and the
// texts of enumerations and font styles (converted only when applied to a
// page, see UPrintConfig).

#include <QString>

#include <cstdint>
#include <span>
#include <variant>

namespace merlow::printing {

struct PrintSettings {
    bool CenterOnPageH = false;
    bool CenterOnPageV = false;
    int32_t DMPaper = 0;
    int32_t FitToPagesByTall = 0;
    int32_t FitToPagesByWide = 0;
    int32_t Footer = 0;
    bool GrayShading = false;
    int32_t Header = 0;
    int32_t MarginsBottom = 0;
    int32_t MarginsLeft = 0;
    int32_t MarginsRight = 0;
    int32_t MarginsTop = 0;
    QString MeasurementUnits;
    QString PageFooterCenterTextAlignY;
    QString PageFooterLeftTextAlignY;
    QString PageFooterRightTextAlignY;
    int32_t PageFooterFontCharset = 0;
    int32_t PageFooterFontColor = 0;
    int32_t PageFooterFontHeight = 0;
    QString PageFooterFontName;
    QString PageFooterPitch;
    int32_t PageFooterFontSize = 0;
    QString PageFooterFontStyle;
    QString PageHeaderCenterTextAlignY;
    QString PageHeaderLeftTextAlignY;
    QString PageHeaderRightTextAlignY;
    int32_t PageHeaderFontCharset = 0;
    int32_t PageHeaderFontColor = 0;
    int32_t PageHeaderFontHeight = 0;
    QString PageHeaderFontName;
    QString PageHeaderPitch;
    int32_t PageHeaderFontSize = 0;
    QString PageHeaderFontStyle;
    QString PageOrder;
    int32_t PageSizeX = 0;
    int32_t PageSizeY = 0;
    bool ReverseTitlesOnEvenPages = false;
    QString ReportTitleMode;
    int32_t ScaleFactor = 0;
    QString ScaleMode;
    bool ShowPageFooter = false;
    bool ShowPageHeader = false;
    bool ShrinkToPageWidth = false;
    QString Orientation;
    QString PageNumberFormat;

    bool operator==(const PrintSettings&) const = default;
};

// One stored value of the block: its name (also the registry value's name),
// the field, and the default taken when the value is absent or not a number.
struct PrintSettingField {
    const char* name;
    std::variant<bool PrintSettings::*, int32_t PrintSettings::*,
                 QString PrintSettings::*>
        member;
    const char* defaultText;
};

// The 45 values in their stored order.
std::span<const PrintSettingField> PrintSettingFields();

} // namespace merlow::printing
