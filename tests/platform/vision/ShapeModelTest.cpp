/*
 * Checks that the landmark model is read once and shared, and that a bad path gives an error
 * without losing the model already in memory. An environment set up ahead of the tests lets
 * several threads ask for the model together and stores the pointers they got; the tests then
 * compare against those. The path is a static setting, so each change to it is undone by a guard.
 */
#include "platform/vision/ShapeModel.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.hpp"

namespace pellix::vision {
namespace {
namespace fs = std::filesystem;

// Puts the model setting back, so the rest of the binary keeps the model read once.
struct ModelPathGuard {
    // Taken when the guard is constructed, so the guard has to be created before setPath is
    // called.
    fs::path saved = ShapeModel::path();
    ~ModelPathGuard() { ShapeModel::setPath(saved); }
};

// The binary's one read of the model, asked for by several threads at once before any test runs.
class ConcurrentFirstUse : public ::testing::Environment {
public:
    // The four slots set the number of threads. Each thread writes its own slot, so no lock is
    // needed, and a slot stays null if the read failed.
    static std::vector<const ShapeModel*>& seen() {
        static std::vector<const ShapeModel*> models(4, nullptr);
        return models;
    }
    void SetUp() override {
        std::vector<std::thread> users;
        for (std::size_t i = 0; i < seen().size(); ++i)
            users.emplace_back([i] {
                const auto model = ShapeModel::shared();
                if (model) seen()[i] = model->get();
            });
        // After the joins the tests can read the slots without further synchronisation.
        for (auto& user : users) user.join();
    }
};
// Registered during static initialisation, before the tests are run; GoogleTest takes ownership of
// the object and deletes it.
[[maybe_unused]] const auto* const firstUse = ::testing::AddGlobalTestEnvironment(new ConcurrentFirstUse);

TEST(ShapeModelTest, ConcurrentFirstUsersShareOneModel) {
    const auto& seen = ConcurrentFirstUse::seen();
    // Without this check, four failed reads would leave four equal null pointers and the loop
    // would pass.
    ASSERT_NE(seen[0], nullptr) << ShapeModel::shared().error();
    for (const ShapeModel* model : seen) EXPECT_EQ(model, seen[0]);
    EXPECT_EQ(ShapeModel::shared()->get(), seen[0]);
}

TEST(ShapeModelTest, DefaultsToTheDebianModelFile) {
    EXPECT_EQ(ShapeModel::defaultPath(), fs::path("/usr/share/dlib/shape_predictor_68_face_landmarks.dat"));
}

TEST(ShapeModelTest, UnusableFileIsAnErrorAndKeepsTheModelAlreadyRead) {
    const auto before = ShapeModel::shared();
    ASSERT_TRUE(before) << before.error();
    test::TempRoot root;
    const fs::path garbage = root.path() / "garbage.dat";
    std::ofstream(garbage) << "this is not a shape model";
    struct Case {
        fs::path path;
        const char* says;
    };
    for (const Case& c : {Case{root.path() / "missing.dat", "not found"}, Case{garbage, "could not be read"},
                          Case{root.path(), "not found"}}) {
        // Lives for one round, so the path is back before the next case and also when an ASSERT
        // leaves the test.
        ModelPathGuard guard;
        ShapeModel::setPath(c.path);
        const auto model = ShapeModel::shared();
        ASSERT_FALSE(model) << c.path;
        EXPECT_NE(model.error().find(c.says), std::string::npos) << model.error();
        EXPECT_NE(model.error().find(c.path.string()), std::string::npos) << model.error();
    }
    EXPECT_EQ(ShapeModel::shared()->get(), before->get());
}

}  // namespace
}  // namespace pellix::vision
