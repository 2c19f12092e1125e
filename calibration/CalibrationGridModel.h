#pragma once
// The editor's in-memory table: always 32 rows of id, ADC count and watts.

#include <QAbstractTableModel>

#include <array>

namespace merlow::calibration {

struct CalGridRow {
    int Id = 0;
    int ADC = 0;
    double Watts = 0;
};

class CalibrationGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId = 0, ColADC = 1, ColWatts = 2 };
    static constexpr int kRows = 32;

    explicit CalibrationGridModel(QObject* parent = nullptr);

    // Rows by id (1..32), whatever order a view shows them in.
    const CalGridRow& RowById(int id) const { return rows_[id - 1]; }
    void SetRows(const std::array<CalGridRow, kRows>& rows);
    void SetAdc(int id, int adc);
    void SetWatts(int id, double watts);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::array<CalGridRow, kRows> rows_{};
};

} // namespace merlow::calibration
