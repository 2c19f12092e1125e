#pragma once
// Twelve right-aligned labels beside a bar meter, each level with its
// segment (label 1 at the bottom).

#include <QLabel>
#include <QWidget>

#include <array>

namespace merlow::widgets {

class ScaleColumn : public QWidget {
    Q_OBJECT
public:
    // Labels are named prefix + n (for example "RzLabel_F1").
    ScaleColumn(const QString& namePrefix, int width, QWidget* parent = nullptr);
    void SetText(int n, const QString& text) { labels_[n - 1]->setText(text); }
    QString Text(int n) const { return labels_[n - 1]->text(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, 12> labels_{};
};

} // namespace merlow::widgets
