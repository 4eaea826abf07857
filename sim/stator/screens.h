#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim::stator {

class StatorSim;

// The stator's text user interface: single keys that arrive outside a request
// select screens, which the stator prints with cursor positioning
// (ESC [ row ; column H) after clearing the terminal (ESC [ 2 J).
//
// The screens and where their values stand:
//   "#"  main menu
//   "p"  stator parameters: values in column 66, rows 6-12, 17 and 18
//   "m"  measuring values, refreshed: the active torque line's name at row 9
//        column 1 ("Torque Md1  [Nm]" or "Torque Md2  [Nm]"), torque 1, torque 2
//        and speed in column 20 rows 9-11, the CAN state number at row 20
//        column 20; "M" resets its maximum and minimum
//   "r"  rotor data as a transfer brings them: rows 6-12 from column 1, each
//        value after a 20-character label (anticlockwise before clockwise),
//        the result flag at row 22 after a 10-character label; then asks
//        whether to take them over: "y" stores them, "n" declines
//   "y"  (outside that question) a search run for the supply frequency
//   0xDC special inductive power supply settings
//   "e"  back to the main menu, from there out of the terminal
//   "*"  out of the terminal at once
// A request ("$...") stops the refreshing, so screens never run into replies.
class TerminalScreens {
public:
    // The measuring screen refreshes its values this often; about 150 bytes
    // a time, well below the line's 1920 bytes a second.
    static constexpr int kRefreshMs = 250;
    static constexpr int kLabelChars = 20;        // rotor rows: label before the value
    static constexpr int kResultLabelChars = 10;  // rotor result row
    static constexpr const char* kMd1Header = "Torque Md1  [Nm]";
    static constexpr const char* kMd2Header = "Torque Md2  [Nm]";

    enum class Screen { None, Menu, Parameters, Measuring, Rotor, Search, Supply };

    using Send = std::function<void(const std::string&)>;
    TerminalScreens(StatorSim& stator, Send send);
    ~TerminalScreens();
    TerminalScreens(const TerminalScreens&) = delete;
    TerminalScreens& operator=(const TerminalScreens&) = delete;

    // A byte that is not part of a request.
    void key(uint8_t byte);
    // A request came: the host has left the terminal.
    void requestArrived();
    // The host closed or opened the line.
    void reset();

    Screen screen() const { return screen_; }
    int searchRuns() const { return searchRuns_; }
    // The CAN controller's state as the measuring screen shows it:
    // 0 no error, 1 error, 2 not connected, 3 bus off.
    int canState = 0;

    // The texts of the keys, for the help of stator-sim.
    static std::string keysText();

private:
    void show(Screen screen);
    void menu();
    void parameters();
    void measuringFrame();
    void measuringValues();
    void rotor();
    void search();
    void supply();
    void scheduleRefresh();
    void takeOverRotorData();

    StatorSim& stator_;
    Send send_;
    Screen screen_ = Screen::None;
    bool rotorQuestion_ = false;
    int searchRuns_ = 0;
    double maxTorque_ = 0;
    double minTorque_ = 0;
    bool extremesSet_ = false;
    // A new screen or a stop makes pending refreshes stale.
    uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ESC [ row ; column H
std::string cursorTo(int row, int column);
// ESC [ 2 J
std::string clearScreen();

}  // namespace sim::stator
