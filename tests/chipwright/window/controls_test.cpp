// The control tables against the window that is built.
#include "chipwright/window/controls.h"
#include "window_fixture.h"

#include <set>

namespace chipwright::test {
namespace {

using ControlsTest = WindowTest;

// Each table entry must be unique, be found exactly once among the form's children by object name,
// and inherit the class the table gives. The floor of 100 keeps a nearly empty table from passing.
TEST_F(ControlsTest, EveryNameOfTheTablesExistsWithItsClass) {
    startWith({});
    const std::vector<ControlName> names = ControlNames();
    ASSERT_GT(names.size(), 100u);
    std::set<std::string> seen;
    for (const ControlName& c : names) {
        EXPECT_TRUE(seen.insert(c.name).second) << c.name << " twice in the tables";
        const auto found = form->findChildren<QObject*>(QString::fromStdString(c.name));
        ASSERT_EQ(found.size(), 1) << c.name;
        EXPECT_TRUE(found[0]->inherits(c.className))
            << c.name << " is a " << found[0]->metaObject()->className() << ", not a "
            << c.className;
    }
}

// The widget holds only two children. The edit with the right class gets bound, and the label
// carrying an edit's name stays null. The reason names each missing or mistyped control with its
// expected class, such as Sec20, which is absent, and leaves out the names that bound.
TEST(Controls, BindingNamesWhatIsMissing) {
    QWidget empty;
    auto* edit = new QLineEdit(&empty);
    edit->setObjectName("ComPortEdit");
    auto* wrongClass = new QLabel(&empty);
    wrongClass->setObjectName("AttemptsEdit");
    Controls controls;
    const platform::Status bound = BindControls(empty, controls);
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(controls.ComPortEdit, edit);
    EXPECT_EQ(controls.AttemptsEdit, nullptr);
    EXPECT_NE(bound.reason().find("AttemptsEdit (QLineEdit)"), std::string::npos);
    EXPECT_NE(bound.reason().find("Sec20 (QFrame)"), std::string::npos);
    EXPECT_EQ(bound.reason().find("ComPortEdit"), std::string::npos);
}

}  // namespace
}  // namespace chipwright::test
