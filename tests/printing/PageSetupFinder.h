/*
 * Collects pointers to the widgets of a page setup dialog into one PageSetupControls, so that
 * tests can read and operate them directly. The lookup goes by object name and widget type
 * together, which ties this list to the names the dialog gives its widgets.
 */
#pragma once
// The page setup's controls, found by their object names as a user finds
// them by sight.

#include "printing/PageSetupDialog.h"
#include "printing/internal/LengthBox.h"
#include "printing/internal/TitleEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

// findChild searches the whole tree below the dialog, so widgets on the pages of the tabs are
// found too. It returns null when no widget has both the name and the type; a renamed control thus
// still compiles here and shows up as a null pointer in the test that uses it. The pointers own
// nothing and are valid as long as the widgets live.
inline merlow::printing::PageSetupControls Controls(const QWidget& dialog) {
    using namespace merlow::printing;
    PageSetupControls c;
    c.Tabs = dialog.findChild<QTabWidget*>("Tabs");
    c.Paper = dialog.findChild<QComboBox*>("Paper");
    c.PaperWidth = dialog.findChild<LengthBox*>("PaperWidth");
    c.PaperHeight = dialog.findChild<LengthBox*>("PaperHeight");
    c.Orientation = dialog.findChild<QComboBox*>("Orientation");
    c.Units = dialog.findChild<QComboBox*>("Units");
    c.Order = dialog.findChild<QComboBox*>("Order");
    c.GrayShading = dialog.findChild<QCheckBox*>("GrayShading");
    c.NumberFormat = dialog.findChild<QComboBox*>("NumberFormat");
    c.ReverseTitles = dialog.findChild<QCheckBox*>("ReverseTitles");
    c.TitleMode = dialog.findChild<QComboBox*>("TitleMode");
    c.MarginLeft = dialog.findChild<LengthBox*>("MarginLeft");
    c.MarginTop = dialog.findChild<LengthBox*>("MarginTop");
    c.MarginRight = dialog.findChild<LengthBox*>("MarginRight");
    c.MarginBottom = dialog.findChild<LengthBox*>("MarginBottom");
    c.HeaderDistance = dialog.findChild<LengthBox*>("HeaderDistance");
    c.FooterDistance = dialog.findChild<LengthBox*>("FooterDistance");
    c.CenterH = dialog.findChild<QCheckBox*>("CenterH");
    c.CenterV = dialog.findChild<QCheckBox*>("CenterV");
    c.Header = dialog.findChild<TitleEditor*>("Header");
    c.Footer = dialog.findChild<TitleEditor*>("Footer");
    c.Adjust = dialog.findChild<QRadioButton*>("Adjust");
    c.Fit = dialog.findChild<QRadioButton*>("Fit");
    c.ScaleFactor = dialog.findChild<QSpinBox*>("ScaleFactor");
    c.FitWide = dialog.findChild<QSpinBox*>("FitWide");
    c.FitTall = dialog.findChild<QSpinBox*>("FitTall");
    c.ShrinkToWidth = dialog.findChild<QCheckBox*>("ShrinkToWidth");
    return c;
}
