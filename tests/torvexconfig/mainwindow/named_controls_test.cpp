// Every control a window hands out by member is there under its name with its
// type; a wrong table is reported with the name it got wrong.
#include "torvexconfig/link/named_controls.h"
#include "harness.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/small_windows.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace torvex;

namespace {

// Puts each problem on its own line, for readable failure messages.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST(NamedControls, EveryWindowsTableMatchesItsControls) {
    TorvexWorld world;
    TorvexApplication app(world.context());
    struct Window {
        const char* name;
        const QObject& root;
        std::vector<NamedControl> table;
        size_t atLeast;  // rows the table must have
    } windows[] = {
        {"Form1", app.Form1(), app.Form1().namedControls(), 40 + 22},
        {"FormCOMSetup", app.FormCOMSetup(), app.FormCOMSetup().namedControls(), 16},
        {"FormCOMSetup2", app.FormCOMSetup2(), app.FormCOMSetup2().namedControls(), 16},
        {"Form_Start", app.Form_Start(), app.Form_Start().namedControls(), 6},
        {"FortschrittAnzeige", app.FortschrittAnzeige(), app.FortschrittAnzeige().namedControls(),
         1},
        {"Form_info", app.Form_info(), app.Form_info().namedControls(), 3},
        {"Form_load", app.Form_load(), app.Form_load().namedControls(), 1},
    };
    for (const Window& w : windows) {
        // An empty table would report no problems, so each table must also reach a minimum size.
        EXPECT_GE(w.table.size(), w.atLeast) << w.name;
        // Checks every row against the controls under root and returns one message per mismatch;
        // an empty result means all rows match.
        const auto problems = namedControlProblems(w.root, w.table);
        EXPECT_TRUE(problems.empty()) << w.name << ":\n" << joined(problems);
    }
}

TEST(NamedControls, AWrongRowIsReportedByName) {
    TorvexWorld world;
    TorvexApplication app(world.context());
    TForm1& form = app.Form1();
    // A QObject outside the form, used to point a row at a control that isn't in the window.
    QObject stray;
    struct Case {
        const char* what;
        NamedControl row;
        const char* expected;
    } cases[] = {
        {"misspelt", {"Opne1", QAction::staticMetaObject, form.Open1}, "Opne1: no control"},
        {"wrong type", {"Open1", QPushButton::staticMetaObject, form.Open1}, "not a QPushButton"},
        {"other control", {"Close1", QAction::staticMetaObject, form.Open1}, "another control"},
        {"not built", {"Edit34", QLineEdit::staticMetaObject, nullptr}, "Edit34: not built"},
        {"not in the window", {"Edit34", QLineEdit::staticMetaObject, &stray}, "another control"},
    };
    for (const Case& c : cases) {
        // A one-row table, so each case must produce exactly one problem naming the fault.
        const auto problems = namedControlProblems(form, {c.row});
        ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << joined(problems);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
    }
    // The same name twice gives a single "named twice" problem; the rows themselves are correct.
    const auto twice =
        namedControlProblems(form, {{"Open1", QAction::staticMetaObject, form.Open1},
                                    {"Open1", QAction::staticMetaObject, form.Open1}});
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_NE(twice[0].find("named twice"), std::string::npos);
}
