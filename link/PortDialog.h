#pragma once
// The dialog in which the user chooses the serial port of the module.

#include "link/PortChoices.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFont;

namespace merlow::link {

class PortDialog : public QDialog {
    Q_OBJECT
public:
    // `storedPort`: the port the settings name.
    explicit PortDialog(const QString& storedPort, QWidget* parent = nullptr);

    // Selects the entry whose port is the stored one, letter case aside;
    // nothing when none matches. Each entry's port is its item data.
    void SelectCurrentPort();

    // The port accepted with OK, for the opener to store: the chosen entry's
    // name, or the path as typed (empty when nothing was selected or typed);
    // none when the dialog was cancelled.
    std::optional<QString> ChosenPort;

    // Window managers cut a caption wider than the window: the room the
    // caption takes in a bold title font, with the title bar's icon and
    // buttons beside it (a guess that fits the common ones).
    static constexpr int kTitleBarButtonsRoom = 96;
    static int CaptionRoom(const QString& caption, const QFont& font);

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen

private:
    QList<PortChoice> choices_;
    QComboBox* portChoice_ = nullptr;
    QString storedPort_;
    void AcceptChoice(); // the Accept button
};

} // namespace merlow::link
