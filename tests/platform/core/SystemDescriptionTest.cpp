// How the machine and its system are named for people: from os-release and the firmware's names,
// as the desktop shows them, with what boards say in place of a name left out.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/SystemDescription.hpp"

namespace pellix::core {
namespace {

// PRETTY_NAME comes first, then NAME with VERSION if there is one, then the kernel text given as
// fallback. Quotes, escapes and a trailing carriage return are removed, an empty pretty name
// counts as none, and keys must match whole.
TEST(SystemDescription, TheSystemIsNamedAsOsReleaseNamesIt) {
    struct Case {
        const char* name;
        const char* osRelease;
        const char* expected;
    } cases[] = {
        {"pretty name", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION=\"12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"single quotes and escapes", "PRETTY_NAME='Fedora Linux 39 (Workstation Edition)'\n", "Fedora Linux 39 (Workstation Edition)"},
        {"escaped quote", "PRETTY_NAME=\"Say \\\"hi\\\" OS\"\n", "Say \"hi\" OS"},
        {"unquoted, the last one counts", "PRETTY_NAME=Old\nPRETTY_NAME=Arch Linux\r\n", "Arch Linux"},
        {"no pretty name", "NAME=Alpine\nVERSION=3.19\n", "Alpine 3.19"},
        {"name only", "ID=x\nNAME=\"Void\"\n", "Void"},
        {"empty pretty name", "PRETTY_NAME=\"\"\nNAME=Gentoo\n", "Gentoo"},
        {"a longer key is another key", "PRETTY_NAME_EXTRA=x\n", "Linux 6.1.0-18-amd64"},
        {"no file", "", "Linux 6.1.0-18-amd64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemDescription::systemNameFrom(c.osRelease, "Linux 6.1.0-18-amd64"), c.expected);
    }
    // Reads the machine the test runs on, so only the presence of a name can be checked.
    EXPECT_FALSE(SystemDescription::systemName().empty());
}

// Maker and product are joined unless the product already begins with the maker, so Framework is
// not said twice. Filler texts from the firmware are dropped one by one: with only the product
// filled in that way the maker stands alone, and with both the architecture is used.
TEST(SystemDescription, TheMachineIsNamedByItsMakerAndProduct) {
    struct Case {
        // The Raspberry Pi text has 30 characters and its length is given as 31, so that the NUL
        // stays in the string and the code has to strip it.
        std::string vendor, product, deviceTree;  // the device tree's ends with a NUL
        std::string expected;
    } cases[] = {
        {"LENOVO\n", "21HM004GGE\n", "", "LENOVO 21HM004GGE"},
        {"Dell Inc.\n", "XPS 13 9310\n", "", "Dell Inc. XPS 13 9310"},
        {"QEMU\n", "Standard PC (i440FX + PIIX, 1996)\n", "", "QEMU Standard PC (i440FX + PIIX, 1996)"},
        {"Framework\n", "Framework Laptop 13\n", "", "Framework Laptop 13"},
        {"System manufacturer\n", "System Product Name\n", "", "x86_64"},
        {"ASUSTeK COMPUTER INC.\n", "To Be Filled By O.E.M.\n", "", "ASUSTeK COMPUTER INC."},
        {"", "", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31), "Raspberry Pi 4 Model B Rev 1.4"},
        {"", "", "", "x86_64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(SystemDescription::machineModelFrom(c.vendor, c.product, c.deviceTree, "x86_64"), c.expected);
    }
    // The real machine may have no firmware names, as in a container, and must still be called
    // something.
    EXPECT_FALSE(SystemDescription::machineModel().empty());
}

}  // namespace
}  // namespace pellix::core
