#pragma once

#include <QMetaObject>

#include <string>
#include <vector>

class QObject;

namespace torvex {

// A control a window hands out by member and that tests and help find by
// name: the name, the type it must have and the member as built.
struct NamedControl {
    const char* objectName;
    const QMetaObject& type;
    const QObject* handle;
};

// One line per fault: a member not built, a name not found under root, found
// with another type or naming another object, a name used twice.
std::vector<std::string> namedControlProblems(const QObject& root,
                                              const std::vector<NamedControl>& table);

// Checked once when a window is built: a misspelt name stops the program
// there (and fails every test that builds the window), not at a user's click.
void requireNamedControls(const QObject& root, const std::vector<NamedControl>& table);

}  // namespace torvex
