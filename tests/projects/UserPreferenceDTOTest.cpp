/*
 * Checks that preference rows are looked up by guid in the store's context, whether they are saved
 * or only inserted. The fixture supplies the store, one row is saved and one left pending, and
 * then each guid is asked for through both the finding and the existence call, which must agree.
 */
#include "projects/UserPreferenceDTO.hpp"

#include <gtest/gtest.h>

#include "projects/ProjectManager.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

class UserPreferenceDTOTest : public test::ProjectStoreFixture {};

TEST_F(UserPreferenceDTOTest, RowsAreFoundByTheirGuid) {
    auto context = ProjectManager::getContext().value();
    const auto insert = [&](const std::string& guid) {
        auto row = support::ZVCoreObject::insertIntoContext<UserPreferenceDTO>(
            *context, {{"guid", guid}, {"user_email", guid + "@example.com"}});
        EXPECT_TRUE(row.ok()) << row.error();
        return row.value();
    };
    const auto stored = insert("5E0F3A42-0000-4000-8000-000000000001");
    ASSERT_TRUE(context->save().ok());
    const auto pending = insert("5E0F3A42-0000-4000-8000-000000000002");  // not saved yet: found all the same

    struct Case {
        std::string guid;
        std::shared_ptr<UserPreferenceDTO> row;
    };
    // The row is compared by pointer: a lookup must give back the very object that was inserted.
    // An unknown or an empty guid is no error but a successful result holding null, for which the
    // existence call says false.
    for (const auto& c : {Case{stored->guid(), stored}, Case{pending->guid(), pending},
                          Case{"5E0F3A42-0000-4000-8000-000000000003", nullptr}, Case{"", nullptr}}) {
        SCOPED_TRACE(c.guid);
        const auto found = UserPreferenceDTO::findBy(c.guid, *context);
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_EQ(found.value(), c.row);
        EXPECT_EQ(UserPreferenceDTO::exist(c.guid, *context).value(), c.row != nullptr);
    }
    // A project row with the same guid is no preference.
    ASSERT_TRUE(context->insert("ProjectDTO", {{"guid", "5E0F3A42-0000-4000-8000-000000000004"}}).ok());
    EXPECT_FALSE(UserPreferenceDTO::exist("5E0F3A42-0000-4000-8000-000000000004", *context).value());
}

}  // namespace
}  // namespace pellix
