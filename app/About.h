#pragma once
// The About box: program name, version and purpose.

#include <QDialog>

class QLabel;

namespace merlow::app {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    void SetVersion(const QString& version);

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen at every showing

private:
    QLabel* Label_Version = nullptr;
};

// The program's picture: a small bar meter.
QPixmap ProgramPixmap(int size);

} // namespace merlow::app
