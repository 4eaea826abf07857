#include "rotor_read.h"

#include "parameter_table.h"
#include "platform/text_format.h"
#include "torvexconfig/link/parameter_protocol.h"

namespace torvex {

namespace {

// Codes that start the transfer of the rotor's data, sent in this order.
constexpr int kClearStatus = 53;
constexpr int kStartTransfer = 60;
// The stator takes the rotor's test report over as its own.
constexpr int kTakeOver = 74;

enum class Shown { Sensitivity, RatedTorque, SerialNumber, Temperature };

struct RotorField {
    int code;
    TextControl RotorForm::*field;
    Shown shown;
};

// In the order they are read; 067 is not used.
const RotorField kRotorFields[] = {
    {61, &RotorForm::Sensitivity1P, Shown::Sensitivity},
    {62, &RotorForm::Sensitivity1N, Shown::Sensitivity},
    {63, &RotorForm::RatedTorque1, Shown::RatedTorque},
    {64, &RotorForm::Sensitivity2P, Shown::Sensitivity},
    {65, &RotorForm::Sensitivity2N, Shown::Sensitivity},
    {66, &RotorForm::RatedTorque2, Shown::RatedTorque},
    {68, &RotorForm::SerialNo, Shown::SerialNumber},
    {69, &RotorForm::TempMax, Shown::Temperature},
    {70, &RotorForm::TempElektronik, Shown::Temperature},
    {71, &RotorForm::TempMitte, Shown::Temperature},
    {72, &RotorForm::TempAbtrieb, Shown::Temperature},
    {73, &RotorForm::TempAntrieb, Shown::Temperature},
};

std::string shownText(Shown shown, double value) {
    constexpr int kSensitivityDecimals = 4;
    constexpr int kTemperatureWidth = 8;
    switch (shown) {
        case Shown::Sensitivity:
            return numberText(value, kSensitivityDecimals);
        case Shown::RatedTorque:
            // As the main window's rated torque shows it: Save copies this
            // text there, and Send All writes it back to the stator.
            return ratedTorqueText(value);
        case Shown::SerialNumber:
            return numberText(value, 0);
        case Shown::Temperature:
            return platform::formatFixed(value, 0, kTemperatureWidth);
    }
    return {};
}

// The main window's fields "Save" fills, by the same names.
struct CopiedField {
    TextControl RotorForm::*from;
    TextControl ParameterForm::*to;
};
const CopiedField kCopiedFields[] = {
    {&RotorForm::RatedTorque1, &ParameterForm::RatedTorque1},
    {&RotorForm::Sensitivity1P, &ParameterForm::Sensitivity1P},
    {&RotorForm::Sensitivity1N, &ParameterForm::Sensitivity1N},
    {&RotorForm::RatedTorque2, &ParameterForm::RatedTorque2},
    {&RotorForm::Sensitivity2P, &ParameterForm::Sensitivity2P},
    {&RotorForm::Sensitivity2N, &ParameterForm::Sensitivity2N},
    {&RotorForm::SerialNo, &ParameterForm::SerialNo},
};

}  // namespace

RotorForm::RotorForm() {
    // Until the first read each field shows its own name.
    const std::pair<TextControl RotorForm::*, const char*> names[] = {
        {&RotorForm::SerialNo, "SerialNo"},
        {&RotorForm::RatedTorque1, "RatedTorque1"},
        {&RotorForm::Sensitivity1P, "Sensitivity1P"},
        {&RotorForm::Sensitivity1N, "Sensitivity1N"},
        {&RotorForm::RatedTorque2, "RatedTorque2"},
        {&RotorForm::Sensitivity2P, "Sensitivity2P"},
        {&RotorForm::Sensitivity2N, "Sensitivity2N"},
        {&RotorForm::TempMax, "TempMax"},
        {&RotorForm::TempElektronik, "TempElektronik"},
        {&RotorForm::TempAntrieb, "TempAntrieb"},
        {&RotorForm::TempMitte, "TempMitte"},
        {&RotorForm::TempAbtrieb, "TempAbtrieb"},
    };
    for (const auto& [field, name] : names) (this->*field).setText(name);
    SerialNo.setEnabled(false);
}

RotorRead::RotorRead(StatorConnection& connection, ParameterForm& main, RotorForm& rotor,
                     const TextControl& status1, RotorHost& host)
    : connection_(connection),
      main_(main),
      rotor_(rotor),
      status1_(status1),
      host_(host),
      link_(connection) {}

void RotorRead::ReadParameter1Click() {
    // The wait below runs the message loop: a second click must not start
    // a read inside the first.
    if (running_) return;
    running_ = true;
    {
        ParameterLink::TimerPause pause(connection_);
        host_.setBusy(true);
        link_.request(readRequest(kClearStatus));
        link_.request(readRequest(kStartTransfer));
        connection_.ProgressTicks = 0;
        host_.showProgressWindow(kProgressCaption);
        waitForStatus();
        readFields();
        host_.closeProgressWindow();
        if (!connection_.ResponseError) host_.showRotorWindow();
    }
    running_ = false;
}

void RotorRead::waitForStatus() {
    // The status poll, running again since the last request, sets StatusSeen
    // at the stator's first status reply after the transfer.
    connection_.StatusSeen = false;
    const int start = connection_.WatchTick;
    // Without a link no status can come: the wait would only hold the hourglass.
    while (!connection_.StatusSeen && connection_.serialActive() &&
           connection_.WatchTick - start < kStatusWaitTicks)
        connection_.runtime().processMessages();
    connection_.ResponseError = !connection_.StatusSeen;
    // The status poll gives the cursor back; without a link it never runs.
    if (!connection_.serialActive()) host_.setBusy(false);
    // Only a status word that came after the transfer speaks of it.
    if (connection_.ResponseError) return;
    const auto word = platform::parseInt(platform::trim(status1_.text()));
    if (word && (*word & kCannotReadBit)) {
        host_.showMessage(kCannotRead);
        connection_.ResponseError = true;
    }
}

void RotorRead::readFields() {
    for (const RotorField& f : kRotorFields) {
        if (connection_.ResponseError) return;
        const auto value = link_.read(f.code);
        if (!value) {
            connection_.ResponseError = true;
            return;
        }
        (rotor_.*f.field).setText(shownText(f.shown, *value));
    }
}

void RotorRead::SaveClick() {
    for (const CopiedField& c : kCopiedFields) (main_.*c.to).setText((rotor_.*c.from).text());
    ParameterLink::TimerPause pause(connection_);
    link_.request(readRequest(kTakeOver));
}

}  // namespace torvex
