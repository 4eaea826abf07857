/*
 * Shares one serial line between parameter polling and the stator's service terminal. open stops
 * both polling timers and starts the connection's screen reader timer. FormClose walks the stator
 * out of its menus and restarts the polling that matches the display mode. Two local timers drive
 * the continuous modes, one at a time, and a mode is on exactly when its timer is enabled.
 */
#include "service_terminal.h"

#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/form_controls.h"
#include "torvexconfig/screen/screen_reader.h"

namespace torvex {

ServiceTerminal::ServiceTerminal(StatorConnection& connection, RotorScreenValues& rotorScreen,
                                 TextControl& status)
    : Timer1(connection.runtime().createTimer(kSearchPeriodMs, false)),
      Timer2(connection.runtime().createTimer(kRotorPeriodMs, false)),
      connection_(connection),
      rotorScreen_(rotorScreen),
      status_(status) {
    Timer1->onTimer = [this] { Timer1Timer(); };
    Timer2->onTimer = [this] { Timer2Timer(); };
}

// The callbacks are cleared first so a tick during teardown does not reach this object.
ServiceTerminal::~ServiceTerminal() {
    Timer1->onTimer = nullptr;
    Timer2->onTimer = nullptr;
}

bool ServiceTerminal::searching() const {
    return Timer1->enabled();
}

bool ServiceTerminal::readingRotor() const {
    return Timer2->enabled();
}

// Bytes are dropped silently while the port is closed or there is no handle.
void ServiceTerminal::send(uint8_t byte) {
    if (connection_.ComOpen && connection_.ComHandle) connection_.ComHandle->write(&byte, 1);
}

void ServiceTerminal::showCount(int count) {
    status_.setText(std::to_string(count));
}

void ServiceTerminal::modesChanged() {
    if (onModesChanged) onModesChanged();
}

void ServiceTerminal::busy(bool on) {
    if (onBusy) onBusy(on);
}

void ServiceTerminal::open() {
    open_ = true;
    // The stator's screens must not mix with parameter replies.
    connection_.TimerMessen->stop();
    connection_.Timer_status->stop();
    // The connection's Timer1 is the screen reader; the menu key then asks the stator for its main
    // menu.
    connection_.Timer1->start();
    send(kMenuKey);
}

void ServiceTerminal::key(uint8_t byte) {
    send(byte);
}

void ServiceTerminal::Specialinductivepowersupplysettings1Click() {
    send(kSupplyKey);
}

void ServiceTerminal::ResetMaxMinValues1Click() {
    send(kResetMaxMinKey);
}

// Starting search stops rotor reads first, so the two modes never run together. The count restarts
// at 0 each time search is switched on.
void ServiceTerminal::DauersuchlaufClick() {
    Timer2->stop();
    if (Timer1->enabled()) {
        Timer1->stop();
    } else {
        SearchRunCount = 0;
        Timer1->start();
    }
    modesChanged();
}

void ServiceTerminal::DauerReadParameterClick() {
    Timer1->stop();
    if (Timer2->enabled()) {
        Timer2->stop();
    } else {
        Timer2->start();
        RotorReadCount = 0;
    }
    modesChanged();
}

// One search key per tick; the number shown counts keys sent, e.g. 3 after the third tick.
void ServiceTerminal::Timer1Timer() {
    send(kSearchKey);
    showCount(++SearchRunCount);
}

// Blocks inside the tick, processing messages, for up to kRotorWaitTicks watch ticks;
// ReadRotorMode is true only during that wait.
void ServiceTerminal::Timer2Timer() {
    send(kRotorKey);
    // A flag left from an earlier transfer must not count this one.
    rotorScreen_.result = 0;
    connection_.ReadRotorMode = true;
    const int start = connection_.WatchTick;
    // Switching the mode off or closing the window ends the wait early.
    while (connection_.WatchTick - start < kRotorWaitTicks && Timer2->enabled())
        connection_.runtime().processMessages();
    connection_.ReadRotorMode = false;
    // Closed meanwhile: the stator has left its terminal, a key would be stray.
    if (!open_) return;
    // Only a transfer that set result is counted; the decline key goes out either way.
    if (rotorScreen_.result != 0) showCount(++RotorReadCount);
    send(kDeclineKey);
}

void ServiceTerminal::FormClose() {
    // Read before stopping, so the captions are refreshed only when a mode was actually on.
    const bool modes = Timer1->enabled() || Timer2->enabled();
    Timer1->stop();
    Timer2->stop();
    open_ = false;
    if (modes) modesChanged();
    // Two back keys and an exit key, each followed by its wait, with the busy cursor shown.
    if (connection_.ComOpen) {
        connection_.Timer1->stop();
        busy(true);
        platform::Runtime& runtime = connection_.runtime();
        send(kBackKey);
        runtime.sleep(kBackWaitMs);
        send(kBackKey);
        runtime.sleep(kBackWaitMs);
        send(kExitKey);
        runtime.sleep(kExitWaitMs);
        busy(false);
    }
    // Stopped again for the case of a closed port; Display1 then picks which polling timer
    // restarts.
    connection_.Timer1->stop();
    if (connection_.Display1) {
        connection_.Timer_status->stop();
        connection_.TimerMessen->start();
    } else {
        connection_.TimerMessen->stop();
        connection_.Timer_status->start();
    }
}

}  // namespace torvex
