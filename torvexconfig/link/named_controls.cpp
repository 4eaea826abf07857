/*
 * Checks a window's table of named controls against the objects actually under it.
 * namedControlProblems collects one text per mismatch; requireNamedControls ends the program with
 * all of them at once.
 */
#include "named_controls.h"

#include <QObject>
#include <QtGlobal>

#include <set>

namespace torvex {

std::vector<std::string> namedControlProblems(const QObject& root,
                                              const std::vector<NamedControl>& table) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (const NamedControl& row : table) {
        const std::string name = row.objectName;
        // A duplicate is reported but the row is still checked, so a repeated name can also appear
        // in later problems.
        if (!seen.insert(name).second) problems.push_back(name + ": named twice");
        if (!row.handle) {
            problems.push_back(name + ": not built");
            continue;
        }
        // findChildren searches the whole subtree, so a nested widget reusing the name counts as a
        // second match.
        const QList<QObject*> found = root.findChildren<QObject*>(QString::fromStdString(name));
        if (found.isEmpty()) {
            problems.push_back(name + ": no control of that name");
        } else if (found.size() > 1) {
            problems.push_back(name + ": more than one control of that name");
        } else if (found.front() != row.handle) {
            problems.push_back(name + ": the name is on another control");
        } else if (!found.front()->metaObject()->inherits(&row.type)) {
            problems.push_back(name + ": is a " + found.front()->metaObject()->className() +
                               ", not a " + row.type.className());
        }
    }
    return problems;
}

void requireNamedControls(const QObject& root, const std::vector<NamedControl>& table) {
    const auto problems = namedControlProblems(root, table);
    if (problems.empty()) return;
    std::string text;
    for (const std::string& p : problems) text += "\n  " + p;
    // qFatal ends the process. The message names root's object name and lists every problem on its
    // own indented line.
    qFatal("%s: controls do not match their table:%s", qPrintable(root.objectName()), text.c_str());
}

}  // namespace torvex
