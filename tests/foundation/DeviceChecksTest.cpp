/*
 * Checks the room-to-save test, the notch, inset and idiom queries, and the table that turns model
 * identifiers into names. The queries read state shared by the whole process, so three scope
 * guards replace it for a test: the application delegate's window, the device idiom and the reader
 * of free space. Each guard undoes its change in its destructor, which keeps one test's setup from
 * reaching the next. What the code writes to the console is caught by a ConsoleCapture, which has
 * to exist before the call under test.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/DeviceModelNames.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

// An application delegate whose window has the given insets, for the scope of a test.
class DelegateWindow {
public:
    // The window gets its insets before the delegate is installed, so no query can see it half
    // prepared. The guard holds the delegate and the delegate holds the window, so both last as
    // long as the scope.
    explicit DelegateWindow(ui::EdgeInsets insets) : delegate_(std::make_shared<Delegate>()) {
        delegate_->window_ = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {390, 844}});
        delegate_->window_->setSafeAreaInsets(insets);
        ui::Application::shared().setDelegate(delegate_);
    }
    // Leaves no delegate at all rather than the previous one, so these guards can't be nested: the
    // end of an inner one would also take away the outer one's window.
    ~DelegateWindow() { ui::Application::shared().setDelegate(nullptr); }

private:
    struct Delegate : ui::ApplicationDelegate {
        std::shared_ptr<ui::Window> window() const override { return window_; }
        std::shared_ptr<ui::Window> window_;
    };
    std::shared_ptr<Delegate> delegate_;
};

class Idiom {
public:
    // The initialiser list saves the old idiom before the body changes it; read any later, the
    // saved value would be the new one.
    explicit Idiom(ui::UserInterfaceIdiom idiom) : saved_(ui::Device::current().userInterfaceIdiom()) {
        ui::Device::current().setUserInterfaceIdiom(idiom);
    }
    ~Idiom() { ui::Device::current().setUserInterfaceIdiom(saved_); }

private:
    ui::UserInterfaceIdiom saved_;
};

class FreeSpace {
public:
    // The variant lets a test answer with either figures or an error. The lambda keeps its own
    // copy, since the reader is called after this constructor's argument is gone, and it ignores
    // the path it is asked about.
    explicit FreeSpace(std::variant<FileSystemSpace, FileSystemError> answer) {
        SpaceChecker::setSpaceReader([answer](const std::filesystem::path&) { return answer; });
    }
    ~FreeSpace() { SpaceChecker::setSpaceReader(nullptr); }
};

// The 64-bit type matters for the products below: 64000 * MiB is about 67 thousand million, far
// beyond 32 bits.
constexpr std::uint64_t MiB = 1 << 20;

}  // namespace

TEST(SpaceChecker, NeedsMoreThan200WholeMiBToSaveAPhoto) {
    struct Case {
        std::uint64_t freeBytes;
        bool enough;
    };
    // Free bytes are cut down to whole MiB and must then exceed 200. 200 MiB + 1048575 is one byte
    // short of 201 MiB, so it counts as 200 and fails; 210763776 is exactly 201 MiB and passes.
    const Case cases[] = {
        {200 * MiB, false}, {200 * MiB + 1048575, false}, {201 * MiB, true}, {210763776, true}, {0, false}, {5000 * MiB, true},
    };
    for (const auto& c : cases) {
        FreeSpace space(FileSystemSpace{64000 * MiB, c.freeBytes});
        EXPECT_EQ(SpaceChecker::spaceAvailableToSavePhoto(), c.enough) << c.freeBytes;
    }
    core::ConsoleCapture console;
    // The odd 5 and 7 bytes must vanish from the printed line, which shows whole MiB rounded down.
    FreeSpace space(FileSystemSpace{1000 * MiB + 5, 201 * MiB + 7});
    SpaceChecker::spaceAvailableToSavePhoto();
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Memory Capacity of 1000 MiB with 201 MiB Free memory available."}));
}

TEST(SpaceChecker, AnUnreadableFileSystemIsNoRoomAndSaysWhy) {
    core::ConsoleCapture console;
    FreeSpace space(FileSystemError{"POSIX", 13});
    EXPECT_FALSE(SpaceChecker::spaceAvailableToSavePhoto());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Error Obtaining System Memory Info: Domain = POSIX, Code = 13"}));
}

TEST(SpaceChecker, ReadsTheDocumentsFileSystemEvenBeforeTheFolderExists) {
    test::TempRoot root;
    core::ConsoleCapture console;
    // None of the three nested folders is made, so the answer has to come from the file system
    // that would hold them, not from the path itself.
    const auto space = SpaceChecker::readSpace(root.path() / "not" / "made" / "yet");
    ASSERT_TRUE(std::holds_alternative<FileSystemSpace>(space));
    EXPECT_GT(std::get<FileSystemSpace>(space).totalBytes, 0u);
    // No reader is installed here, so the figures are the machine's own and only the start of the
    // line can be checked.
    SpaceChecker::spaceAvailableToSavePhoto();
    EXPECT_TRUE(console.contains("Memory Capacity of "));
}

TEST(SpaceChecker, NotchAndInsetsComeFromTheDelegatesWindow) {
    struct Case {
        double top;
        bool notch;
    };
    // 44 is the smallest inset here that counts as a notch and 20 the largest that doesn't, so the
    // limit lies somewhere between them.
    for (const auto& c : {Case{47, true}, Case{44, true}, Case{20, false}, Case{0, false}}) {
        DelegateWindow window({c.top, 0, 34, 0});
        EXPECT_EQ(SpaceChecker::hasNotch(), c.notch) << c.top;
        EXPECT_EQ(SpaceChecker::safeAreaTopInset(), c.top);
        EXPECT_EQ(SpaceChecker::safeAreaBottomInset(), 34);
        EXPECT_EQ(DeviceWrapper::isIphoneX(), c.notch);
        EXPECT_EQ(DeviceWrapper::getSafeAreaInsetTop(), 44) << "fixed, whatever the window";
        // This matches SpaceChecker's bottom inset only because the window above is given 34 as
        // well.
        EXPECT_EQ(DeviceWrapper::getSafeAreaInsetBottom(), 34);
    }
    // The guard made in the loop has been destroyed by now, so the delegate is null and the query
    // has to cope with that.
    EXPECT_FALSE(SpaceChecker::hasNotch()) << "no delegate, no window";
}

TEST(SpaceChecker, IdiomDecidesPadOrPhone) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        bool pad, phone;
    };
    // An unspecified idiom counts as a phone, so in these cases exactly one of the two answers is
    // true.
    const Case cases[] = {{ui::UserInterfaceIdiom::phone, false, true},
                          {ui::UserInterfaceIdiom::pad, true, false},
                          {ui::UserInterfaceIdiom::unspecified, false, true}};
    for (const auto& c : cases) {
        Idiom idiom(c.idiom);
        EXPECT_EQ(SpaceChecker::isIPad(), c.pad);
        EXPECT_EQ(SpaceChecker::isIPhone(), c.phone);
        EXPECT_EQ(DeviceWrapper::isIpad(), c.pad);
    }
}

TEST(DeviceModelNames, TableHasEveryIdentifierOnceInOrder) {
    // The order is the table's own and not numeric: iPhone8,4 stands before iPhone7,1, for
    // example. A row added to the table needs its identifiers at the same place here and both
    // counts below raised.
    const std::vector<std::string> expectedOrder = {
        "iPhone1,1", "iPhone1,2", "iPhone2,1", "iPhone3,1", "iPhone3,2", "iPhone3,3", "iPhone4,1", "iPhone5,1",
        "iPhone5,2", "iPhone5,3", "iPhone5,4", "iPhone6,1", "iPhone6,2", "iPhone8,4", "iPhone7,1", "iPhone7,2",
        "iPhone8,2", "iPhone8,1", "iPhone9,1", "iPhone9,3", "iPhone9,2", "iPhone9,4", "iPhone10,1", "iPhone10,4",
        "iPhone10,2", "iPhone10,5", "iPhone10,3", "iPhone10,6", "iPhone11,8", "iPhone11,2", "iPhone11,4", "iPhone11,6",
        "iPhone12,1", "iPhone12,3", "iPhone12,5", "iPhone12,8", "iPhone13,1", "iPhone13,2", "iPhone13,3", "iPhone13,4",
        "iPhone14,4", "iPhone14,5", "iPhone14,2", "iPhone14,3", "iPhone14,6", "iPhone14,7", "iPhone14,8", "iPhone15,2",
        "iPhone15,3", "iPod1,1", "iPod2,1", "iPod3,1", "iPod4,1", "iPod5,1", "iPod7,1", "iPad1,1", "iPad1,2", "iPad2,1",
        "iPad2,2", "iPad2,3", "iPad2,4", "iPad2,5", "iPad2,6", "iPad2,7", "iPad3,1", "iPad3,2", "iPad3,3", "iPad3,4",
        "iPad3,5", "iPad3,6", "iPad4,1", "iPad4,2", "iPad4,4", "iPad4,5", "iPad4,6", "iPad4,7", "iPad4,8", "iPad4,9",
        "iPad5,1", "iPad5,2", "iPad5,3", "iPad5,4", "iPad6,3", "iPad6,4", "iPad6,7", "iPad6,8", "iPad6,11", "iPad6,12",
        "iPad7,5", "iPad7,6", "iPad7,1", "iPad7,2", "iPad7,3", "iPad7,4", "iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4",
        "iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8", "iPad8,9", "iPad8,10", "iPad8,11", "iPad8,12", "iPad11,1",
        "iPad11,2", "iPad11,3", "iPad11,4", "iPad11,6", "iPad11,7", "iPad12,1", "iPad12,2", "iPad14,1", "iPad14,2",
        "iPad13,1", "iPad13,2", "iPad13,4", "iPad13,5", "iPad13,6", "iPad13,7", "iPad13,8", "iPad13,9", "iPad13,10",
        "iPad13,11", "iPad13,16", "iPad13,17", "iPad13,18", "iPad13,19", "iPad14,3-A", "iPad14,3-B", "iPad14,4-A",
        "iPad14,4-B", "iPad14,5-A", "iPad14,5-B", "iPad14,6-A", "iPad14,6-B", "AppleTV2,1", "AppleTV3,1", "AppleTV3,2",
        "i386", "x86_64"};
    std::vector<std::string> identifiers;
    std::set<std::string> names;
    // Flattening the rows in table order lets one comparison catch a missing, repeated or
    // misplaced identifier.
    for (const auto& row : DeviceModelNames::rows()) {
        EXPECT_FALSE(row.identifiers.empty());
        names.insert(row.name);
        for (const auto& id : row.identifiers) identifiers.push_back(id);
    }
    EXPECT_EQ(DeviceModelNames::rows().size(), 111u);
    // The set drops repeats, so a size equal to the row count means that no two rows share a name;
    // identifiers with the same name must sit in one row.
    EXPECT_EQ(names.size(), 111u);
    EXPECT_EQ(identifiers, expectedOrder);
}

TEST(DeviceModelNames, NamesTheTellingRowsAndKeepsUnknownIdentifiers) {
    // Several identifiers may lead to one name, as iPhone10,3 and iPhone10,6 do. One that the
    // table doesn't hold comes back unchanged, and so does empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone1,1", "iPhone 2G"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone8,4", "iPhone SE"},
        {"iPhone10,3", "iPhone X"},
        {"iPhone10,6", "iPhone X"},
        {"iPhone11,6", "iPhone XS MAX"},
        {"iPhone12,8", "iPhone SE 2nd Gen"},
        {"iPhone13,1", "iPhone 12 Mini"},
        {"iPhone15,3", "iPhone 14 Pro Max"},
        {"iPod7,1", "iPod Touch (6 Gen)"},
        {"iPad2,4", "iPad Mini (WiFi)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad8,1", "iPad Pro (11-inch)"},
        {"iPad8,2", "iPad Pro 11 inch 3rd Gen (1TB, WiFi)"},
        {"iPad13,7", "iPad Pro 11 inch 5th Gen"},
        {"iPad14,4-B", "iPad Pro 11 inch 4th Gen"},
        {"AppleTV3,2", "Apple TV 3 (2013)"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
        {"iPhone99,1", "iPhone99,1"},
        {"", ""},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(DeviceModelNames::nameFor(id), name) << id;
}

TEST(SpaceChecker, ThisMachineIsNamedFromTheTable) {
    // What the kernel calls the processor this build runs on, and its name in the model table.
#if defined(__x86_64__)
    EXPECT_EQ(SpaceChecker::getDevicePlatform(), "x86_64");
    EXPECT_EQ(SpaceChecker::getDevicePlatformString(), "Simulator");
#elif defined(__aarch64__)
    EXPECT_EQ(SpaceChecker::getDevicePlatform(), "aarch64");
    // The table has no row for aarch64, so the identifier itself is the name.
    EXPECT_EQ(SpaceChecker::getDevicePlatformString(), "aarch64");
#else
    GTEST_SKIP() << "no expected name for this processor";
#endif
}
