/*
 * Lets the user choose how the radio is reached and followed, and turns that into a RadioSettings.
 * The constructor takes the given address apart with ParseRigUrl() to fill the fields; Chosen()
 * joins the fields into an address again, and accept() sends it through the same parser before the
 * dialog may close. The models come from RigModels(), so Hamlib's list is read while the dialog is
 * being built.
 */
#include "radio/RadioDialog.h"

#include "radio/RigClient.h"
#include "radio/RigUrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace merlow::radio {
namespace {

// FilterModels() searches this same text, so what matches is what the list shows. The two names go
// in together, in one pass, so a "%3" inside a maker's name would not be taken for a place to
// fill.
QString ModelText(const RigModel& model) {
    return QStringLiteral("%1  %2 %3").arg(model.number).arg(model.maker, model.name);
}

// Hands the same pointer back, so that a widget can be made, named and kept in one expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

RadioDialog::RadioDialog(const RadioSettings& given, QWidget* parent) : QDialog(parent), given_(given) {
    setObjectName(QStringLiteral("RadioDialog"));
    setWindowTitle(QStringLiteral("Radio"));
    // The three buttons share the dialog as parent, which is what makes Qt treat them as one
    // exclusive choice.
    off_ = Named(new QRadioButton(QStringLiteral("No radio"), this), "RadioOff");
    model_ = Named(new QRadioButton(QStringLiteral("A rig model of Hamlib's list, on a serial device"), this),
                   "RadioModel");
    rigctld_ = Named(new QRadioButton(QStringLiteral("A running rigctld"), this), "RadioRigctld");
    filter_ = Named(new QLineEdit(this), "RadioModelFilter");
    filter_->setPlaceholderText(QStringLiteral("Search the models: maker, name or number"));
    models_ = Named(new QComboBox(this), "RadioModelList");
    device_ = Named(new QLineEdit(QStringLiteral("/dev/ttyUSB0"), this), "RadioDevice");
    baud_ = Named(new QSpinBox(this), "RadioBaud");
    baud_->setRange(0, 1000000);
    // Shown in place of the lowest value, 0, which RigUrlText() leaves out of the address and
    // RigClient::Open() takes as no rate to set.
    baud_->setSpecialValueText(QStringLiteral("the model's own"));
    where_ = Named(new QLineEdit(QStringLiteral("127.0.0.1:4532"), this), "RadioWhere");
    pollMs_ = Named(new QSpinBox(this), "RadioPollMs");
    pollMs_->setRange(kMinPollMs, kMaxPollMs);
    pollMs_->setSingleStep(100);
    pollMs_->setSuffix(QStringLiteral(" ms"));
    pollMs_->setValue(given.PollMs);
    followBand_ = Named(new QCheckBox(QStringLiteral("Convert with the calibration set of the band the radio is on"),
                                      this),
                        "RadioFollowBand");
    followBand_->setChecked(given.FollowBand);
    uploadOnBandChange_ = Named(new QCheckBox(QStringLiteral("Upload the band's set to the module when the band "
                                                             "changes (after 5 s on it without a carrier)"),
                                              this),
                                "RadioUploadOnBandChange");
    uploadOnBandChange_->setChecked(given.UploadOnBandChange);
    error_ = Named(new QLabel(this), "RadioError");
    error_->setStyleSheet(QStringLiteral("color: #a00000"));
    error_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(off_);
    form->addRow(model_);
    form->addRow(QStringLiteral("Model:"), filter_);
    form->addRow(QString(), models_);
    form->addRow(QStringLiteral("Device:"), device_);
    form->addRow(QStringLiteral("Rate:"), baud_);
    form->addRow(rigctld_);
    form->addRow(QStringLiteral("Host:port:"), where_);
    form->addRow(QStringLiteral("Read the frequency every:"), pollMs_);
    form->addRow(followBand_);
    form->addRow(uploadOnBandChange_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RadioDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RadioDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons);

    // Must come before the address is looked at: the search for the given model below needs a
    // filled list.
    FilterModels({});
    // An empty address does not parse either, so "no radio" and an unreadable address both end at
    // the first button.
    const Result<RigUrl> url = ParseRigUrl(given.Url);
    if (!url) {
        off_->setChecked(true);
    } else if (url->Model == kNetRigctlModel) {
        rigctld_->setChecked(true);
        where_->setText(url->Device);
    } else {
        model_->setChecked(true);
        // A model Hamlib does not list gives index -1, which leaves nothing chosen.
        models_->setCurrentIndex(models_->findData(url->Model));
        device_->setText(url->Device);
        baud_->setValue(url->Baud);
    }
    connect(filter_, &QLineEdit::textChanged, this, &RadioDialog::FilterModels);
    for (QRadioButton* choice : {off_, model_, rigctld_})
        connect(choice, &QRadioButton::toggled, this, &RadioDialog::EnableChoices);
    connect(followBand_, &QCheckBox::toggled, this, &RadioDialog::EnableChoices);
    // The signals were connected after the first values were set, so the enabled state has to be
    // brought in line once by hand.
    EnableChoices();
}

// Rebuilds the list and keeps the chosen model if it still matches. If it does not, the box
// settles on the first match; with no match at all it is empty.
void RadioDialog::FilterModels(const QString& text) {
    // Read before clear(), which loses it. An empty box gives 0, which is no model's number in an
    // address.
    const int chosen = models_->currentData().toInt();
    models_->clear();
    for (const RigModel& model : RigModels())
        if (ModelText(model).contains(text.trimmed(), Qt::CaseInsensitive))
            models_->addItem(ModelText(model), model.number);
    if (const int again = models_->findData(chosen); again >= 0)
        models_->setCurrentIndex(again);
}

// Greys out what the choice does not use. Disabled fields keep their values, and Chosen() still
// reads the interval and both ticks from them.
void RadioDialog::EnableChoices() {
    for (QWidget* w : {static_cast<QWidget*>(filter_), static_cast<QWidget*>(models_),
                       static_cast<QWidget*>(device_), static_cast<QWidget*>(baud_)})
        w->setEnabled(model_->isChecked());
    where_->setEnabled(rigctld_->isChecked());
    pollMs_->setEnabled(!off_->isChecked());
    followBand_->setEnabled(!off_->isChecked());
    uploadOnBandChange_->setEnabled(!off_->isChecked() && followBand_->isChecked());
}

RadioSettings RadioDialog::Chosen() const {
    // Starting from what was given carries along the settings this dialog has no field for, such
    // as UnkeyOnAlarm.
    RadioSettings chosen = given_;
    chosen.PollMs = pollMs_->value();
    chosen.FollowBand = followBand_->isChecked();
    chosen.UploadOnBandChange = uploadOnBandChange_->isChecked();
    // With nothing chosen in the model list the number becomes 0, giving "hamlib:0:/dev/ttyUSB0",
    // which ParseRigUrl() refuses. A rigctld typed without a port is kept so; the parser adds 4532
    // on reading.
    if (off_->isChecked())
        chosen.Url.clear();
    else if (rigctld_->isChecked())
        chosen.Url = QStringLiteral("rigctld://") + where_->text().trimmed();
    else
        chosen.Url = RigUrlText({models_->currentData().toInt(), device_->text().trimmed(), baud_->value()});
    return chosen;
}

void RadioDialog::accept() {
    const RadioSettings chosen = Chosen();
    // An empty address means no radio and is a valid choice, though the parser would refuse it.
    if (!chosen.Url.isEmpty()) {
        if (const Result<RigUrl> url = ParseRigUrl(chosen.Url); !url) {
            error_->setText(url.error());
            // Returning without QDialog::accept() keeps the dialog open with the reason showing.
            return;
        }
    }
    QDialog::accept();
}

} // namespace merlow::radio
