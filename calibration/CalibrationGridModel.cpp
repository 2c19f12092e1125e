/*
 * Holds the 32 calibration rows in memory and offers them to Qt views as three columns, of which
 * only the watts can be typed. Rows change through SetRows, SetAdc and SetWatts, which notify the
 * attached views; a typed value arrives in setData and ends in SetWatts as well. The row with id n
 * sits at index n - 1, and the setters depend on that.
 */
#include "calibration/CalibrationGridModel.h"

#include <QColor>
#include <QLocale>

namespace merlow::calibration {
namespace {

const QColor kMaroon(128, 0, 0);
const QColor kIdBackground(166, 202, 240);
const QColor kAdcBackground(0, 255, 255);
const QColor kSilver(192, 192, 192);

} // namespace

CalibrationGridModel::CalibrationGridModel(QObject* parent) : QAbstractTableModel(parent) {
    for (int i = 0; i < kRows; ++i)
        rows_[i].Id = i + 1;
}

void CalibrationGridModel::SetRows(const std::array<CalGridRow, kRows>& rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// The id is not checked here: it must lie in 1..32, as it directly picks the array element.
void CalibrationGridModel::SetAdc(int id, int adc) {
    rows_[id - 1].ADC = adc;
    emit dataChanged(index(id - 1, ColADC), index(id - 1, ColWatts));
}

void CalibrationGridModel::SetWatts(int id, double watts) {
    rows_[id - 1].Watts = watts;
    emit dataChanged(index(id - 1, ColWatts), index(id - 1, ColWatts));
}

int CalibrationGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }
int CalibrationGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CalibrationGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const CalGridRow& row = rows_[index.row()];
    // Zero watts marks a row not yet filled, except in row 1, the zero point, where 0 W is a real
    // value. Row 5 at 0 W therefore reads "no data" on silver, while row 1 reads 0.
    const bool noData = index.column() == ColWatts && row.Watts == 0 && row.Id != 1;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == ColId)
            return row.Id;
        if (index.column() == ColADC)
            return row.ADC;
        return noData ? QVariant(QStringLiteral("no data")) : QVariant(QLocale().toString(row.Watts, 'g', 12));
    // The bare numbers, so that a cell editor opens on 0 and not on the text "no data".
    case Qt::EditRole:
        return index.column() == ColId ? QVariant(row.Id)
               : index.column() == ColADC ? QVariant(row.ADC)
                                          : QVariant(row.Watts);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (index.column() == ColId)
            return kIdBackground;
        if (index.column() == ColADC)
            return kAdcBackground;
        return noData ? QVariant(kSilver) : QVariant();
    case Qt::ForegroundRole:
        return index.column() == ColWatts ? QVariant() : QVariant(kMaroon);
    }
    return {};
}

bool CalibrationGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != ColWatts)
        return false;
    // Text that is no number is refused and the row keeps its earlier watts.
    bool ok = false;
    const double watts = value.toDouble(&ok);
    if (!ok)
        return false;
    SetWatts(rows_[index.row()].Id, watts);
    return true;
}

QVariant CalibrationGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* titles[] = {"Id", "ADC output", "Power (W)"};
    return QString::fromLatin1(titles[section]);
}

Qt::ItemFlags CalibrationGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColWatts)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace merlow::calibration
