#pragma once

#include <string>

namespace torvex {

// What the parameter engines need of the window around them.
class ParameterHost {
public:
    virtual ~ParameterHost() = default;
    // A message box with an OK button; returns when it is closed.
    virtual void showMessage(const std::string& text) = 0;
    // Closes the "Start..." notice shown before a read-all.
    virtual void closeLoadWindow() = 0;
    // The hourglass while Send All runs.
    virtual void setBusy(bool busy) = 0;
};

}  // namespace torvex
