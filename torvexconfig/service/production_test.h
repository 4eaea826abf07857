#pragma once

#include "production_form.h"
#include "production_multimeter.h"

#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_link.h"

#include <functional>
#include <string>

namespace torvex {

// What the procedures need of the windows around them.
struct ProductionHooks {
    std::function<void()> showWindow;    // the "Keithley" window
    std::function<void()> openTerminal;  // the service terminal, without password
    // A message box with OK that waits for the user.
    std::function<void(const std::string& caption, const std::string& text)> message;
};

// The production test of a stator with the bench multimeter on the second
// port: Messen checks the outputs against fixed limits, Kalibrieren feeds the
// measured outputs back to the stator's calibration screens, stromtest sets
// the meter up for current. Results go to the ProductionForm.
class ProductionTest {
public:
    // Stator test codes.
    static constexpr int kOutputA = 333;        // 334, 335: outputs B, C; value in volts
    static constexpr int kDigitalOutput = 300;  // + 1, 2, 3: value 1 on, 0 off
    // Scanner channels.
    static constexpr int kChannelA = 101;  // 102, 103: B, C
    static constexpr int kChannelNoise = 105;
    static constexpr int kChannelDigital = 107;  // + 1, 2, 3
    // Limits around the set value.
    static constexpr double kLimitAB = 0.005;
    static constexpr double kLimitC = 0.02;
    static constexpr double kDigitalOnLow = 4.5, kDigitalOnHigh = 5.5;
    static constexpr double kDigitalOffLimit = 0.5;
    static constexpr double kResetLimit = 0.5;
    static constexpr double kNoiseLimit = 0.1;
    // An AC reading is RMS; the test limits peak to peak of a sine.
    static constexpr double kNoiseFactor = 1.41 * 2;

    ProductionTest(StatorConnection& connection, DiagnosisForm& diagnosis);

    ProductionForm& form() { return form_; }
    MultimeterLink& multimeter() { return multimeter_; }
    ProductionHooks hooks;

    // Set by "Abort"; stops the output loops of Messen until the next one.
    bool TestAbort = false;
    // A procedure is running (its waits keep the window alive).
    bool running() const { return running_; }

    // Each returns false without doing anything while a procedure runs.
    bool Messen1011Click();
    bool Kalibrieren1Click();
    bool stromtest1Click();

private:
    // A table row of the analog checks.
    struct AnalogCheck;
    // The meter's commands.
    void send(const std::string& command);
    void setUpChannel(int channel);
    // k times "read?"; the last reading.
    double readings(int k);
    // A stator test code written with the polling paused.
    void writeStator(int code, int value);

    void checkAnalog(const AnalogCheck& check);
    void checkDigital(int output);
    void checkResetButton();
    void checkNoise();
    void setUpCurrent(const char* conf);

    // Kalibrieren: single keys and typed values to the stator's terminal.
    void key(char k, int waitMs);
    void typeValue(const std::string& text);
    void calibrate(int field, double value);
    void sleep(int ms) { connection_.runtime().sleep(ms); }

    StatorConnection& connection_;
    ParameterLink link_;
    ProductionForm form_;
    MultimeterLink multimeter_;
    // The last reading: what a closed port leaves in the fields.
    double value_ = 0;
    int tag_ = 0;
    bool running_ = false;
};

}  // namespace torvex
