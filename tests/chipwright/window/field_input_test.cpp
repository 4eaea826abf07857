// Edit texts into engine values, and the messages of the refused ones.
#include "chipwright/window/field_input.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace chipwright::test {
namespace {

// AddressField and CountField must agree on every text. They accept hex digits of either case, and
// an empty text counts as zero. Nine digits are taken when leading zeros keep the value within 32
// bits, as with 0001F4000, but 100000000 is one past 0xFFFFFFFF. Spaces, a 0x prefix and non-hex
// letters are refused.
TEST(FieldInput, AddressesAndCountsAreStrictHex) {
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"042000", 0x042000u}, {"1f4000", 0x1F4000u}, {"", 0u},     {"0001F4000", 0x1F4000u},
        {"04G000", {}},        {" 12", {}},           {"0x12", {}}, {"100000000", {}},
    };
    for (const auto& c : cases) {
        const auto address = AddressField(c.text);
        const auto count = CountField(c.text);
        EXPECT_EQ(address.ok(), c.value.has_value()) << c.text;
        EXPECT_EQ(count.ok(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(*address, *c.value) << c.text;
            EXPECT_EQ(*count, *c.value) << c.text;
        } else {
            // A refused text gets a different reason from each field, each quoting the text as
            // typed.
            EXPECT_EQ(address.reason(),
                      "Address \"" + std::string(c.text) +
                          "\" is not a hexadecimal address of at most 8 digits !");
            EXPECT_EQ(count.reason(), "Count \"" + std::string(c.text) + "\" is not hexadecimal !");
        }
    }
}

TEST(FieldInput, ResetTimeAndDecimals) {
    // Surrounding spaces are trimmed before the number is read.
    EXPECT_EQ(*ResetTimeField(" 25 "), 25);
    // Zero, empty, letters, a negative value and 60001 all produce a reason.
    for (const char* bad : {"0", "", "abc", "-5", "60001"})
        EXPECT_FALSE(ResetTimeField(bad).reason().empty()) << bad;
    EXPECT_EQ(ResetTimeField("abc").reason(),
              "Reset time \"abc\" is not a number of milliseconds !");

    // DecimalOrZero trims spaces and takes a sign. Trailing junk, a fraction, or a value too large
    // for int (99999999999) gives 0 rather than a partial number.
    const struct {
        const char* text;
        int value;
    } decimals[] = {{"3", 3}, {" 30 ", 30}, {"+7", 7},  {"-2", -2},
                    {"", 0},  {"3a", 0},    {"1.5", 0}, {"99999999999", 0}};
    for (const auto& d : decimals) EXPECT_EQ(DecimalOrZero(d.text), d.value) << d.text;
}

// The flag decides whether the value may span several bytes. With it, 0270 becomes the two bytes
// 02 and 70 in text order. Without it, the same text is refused for size, while a non-hex text is
// refused as not hexadecimal.
TEST(FieldInput, WriteByteValueFollowsTheDevice) {
    EXPECT_EQ(*ByteValueField("0270", true), (std::vector<uint8_t>{0x02, 0x70}));
    EXPECT_EQ(ByteValueField("0270", false).reason(),
              "Write byte: \"0270\" does not fit into one byte !");
    EXPECT_EQ(ByteValueField("xyz", false).reason(),
              "Write byte: \"xyz\" is not a hexadecimal value !");
}

using FieldTest = WindowTest;

// A refused field stops the click before anything reaches the chip. The reason goes to the log,
// the chip's request log stays empty, and the button is enabled again.
TEST_F(FieldTest, ABadAddressIsLoggedAndNothingIsSent) {
    sim::ChipSimulator& c = addChip(8);
    startWith({"3", "-D8"});
    ASSERT_TRUE(form->link().state().connected);
    // This drops the requests made while connecting, so only the two clicks below are measured.
    c.clearLog();
    control<QLineEdit>("BootRomWriteByte_AddrEdit")->setText("03GFF0");
    control<QPushButton>("BootRomWriteByteButton")->click();
    EXPECT_TRUE(logged("Address \"03GFF0\" is not a hexadecimal address of at most 8 digits !"));
    control<QLineEdit>("BootRomRead_CountEdit")->setText("F0x");
    control<QPushButton>("BootRomReadButton")->click();
    EXPECT_TRUE(logged("Count \"F0x\" is not hexadecimal !"));
    EXPECT_TRUE(c.requestLog().empty());
    EXPECT_TRUE(control<QPushButton>("BootRomWriteByteButton")->isEnabled());
}

// Both ConnectButtonClick and DisconnectButtonClick check the reset time. A bad value shows a box
// captioned after the action and leaves the port as it was: closed before connecting, open before
// disconnecting.
TEST_F(FieldTest, ABadResetTimeRefusesConnectAndDisconnect) {
    addChip(8);
    startWith({"-D8"});
    control<QLineEdit>("ComPortEdit")->setText("3");
    control<QLineEdit>("ResetTimeEdit")->setText("0");
    form->ConnectButtonClick();
    ASSERT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].caption, "Connect");
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].text, ResetTimeField("0").reason());
    EXPECT_FALSE(form->link().port().isOpen()) << "nothing opened";
    EXPECT_TRUE(control<QPushButton>("ConnectButton")->isEnabled());

    control<QLineEdit>("ResetTimeEdit")->setText("10");
    form->ConnectButtonClick();
    ASSERT_TRUE(form->link().state().connected);
    control<QLineEdit>("ResetTimeEdit")->setText("abc");
    // This forgets the dialogs from the successful connect, so the count below sees only the
    // disconnect box.
    dialogs.clear();
    form->DisconnectButtonClick();
    ASSERT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].caption, "Disconnect");
    EXPECT_TRUE(form->link().port().isOpen()) << "the port stays open";
}

}  // namespace
}  // namespace chipwright::test
