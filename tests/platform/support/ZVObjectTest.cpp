/*
 * Checks the key-value record class and the sorting and filtering of arrays of such records.
 * Values travel as std::any, which keeps the exact type put in, so the tests mix int, unsigned and
 * double to show where numbers are compared by value and where the stored type matters. Two small
 * helpers build records from maps and read their titles back, so an expected order or selection
 * can be written as a list of strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/support/ZVObject.hpp"
#include "platform/support/ZVObjectArray.hpp"

namespace pellix::support {
namespace {

// A record with two declared properties; "mode" is kept as a whole number whatever comes in.
class Stroke : public ZVObject {
public:
    void updateValue(std::any value, const std::string& key) override {
        if (key == "mode" && value.has_value()) {
            // The conversion comes before the base class stores the value: 2.0 is kept as 2, and a
            // fraction would be cut off. Other types and empty values pass on as they are.
            if (const auto* d = std::any_cast<double>(&value)) value = static_cast<long long>(*d);
        }
        ZVObject::updateValue(std::move(value), key);
    }

protected:
    // These names decide what serialising writes, whatever else the record holds.
    std::vector<std::string> declaredProperties() const override { return {"action", "mode"}; }
};

TEST(ZVObjectTest, KeysAreSetReadAndRemovedWithoutErrors) {
    auto record = ZVObject::initWithInfo({{"media", std::string("picture")}, {"count", 3}});
    EXPECT_EQ(*record->value<std::string>("media"), "picture");
    EXPECT_FALSE(record->valueForKey("absent").has_value());
    // Asking for the wrong type gives a null pointer, not an exception.
    EXPECT_EQ(record->value<int>("media"), nullptr);

    // Merges: "count" is replaced and "extra" added, while "media", not named here, keeps its
    // value.
    record->updateWithInfo({{"count", 4}, {"extra", true}});
    EXPECT_EQ(*record->value<int>("count"), 4);
    EXPECT_EQ(*record->value<std::string>("media"), "picture");
    // An empty value removes the key.
    record->setValue({}, "count");
    EXPECT_FALSE(record->valueForKey("count").has_value());
}

TEST(ZVObjectTest, SerialisesDeclaredPropertiesWithNullForAbsentOnes) {
    // The initial values also pass through the override, so 2.0 is already a long long here.
    // "undeclared" is stored but left out of the info, which therefore has 2 entries.
    auto stroke = ZVObject::initWithInfo<Stroke>({{"mode", 2.0}, {"undeclared", 1}});
    EXPECT_EQ(*stroke->value<long long>("mode"), 2);
    const auto info = stroke->serializeIntoInfo();
    ASSERT_EQ(info.size(), 2u);
    // Casting by value throws on another type, so not throwing proves that a NullObject stands for
    // the absent property.
    EXPECT_NO_THROW(std::any_cast<NullObject>(info.at("action")));
    EXPECT_EQ(std::any_cast<long long>(info.at("mode")), 2);
}

std::vector<ZVObjectPtr> records(const std::vector<ZVObject::Info>& infos) {
    std::vector<ZVObjectPtr> out;
    for (const auto& info : infos) out.push_back(ZVObject::initWithInfo(info));
    return out;
}

std::vector<std::string> titles(const std::vector<ZVObjectPtr>& items) {
    std::vector<std::string> out;
    // Dereferences without a check, so each record needs a "title" stored as std::string; a bare
    // literal would be kept as const char* and not be found.
    for (const auto& item : items) out.push_back(*item->value<std::string>("title"));
    return out;
}

TEST(ZVObjectArrayTest, SortsByKeyPathWithAbsentValuesFirst) {
    auto owner = ZVObject::initWithInfo({{"rank", 2}});
    // "n" is a double, an int and an unsigned, and must sort as numbers: 1, 2.5, 10. As text, 10
    // would come before 2.5.
    const auto items =
        records({{{"title", std::string("b")}, {"n", 2.5}, {"owner", owner}},
                 {{"title", std::string("a")}, {"n", 10}},
                 {{"title", std::string("c")}, {"n", 1u}, {"owner", ZVObject::initWithInfo({{"rank", 1}})}}});
    EXPECT_EQ(titles(sortForKeyPath(items, "n", true)), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(titles(sortForKeyPath(items, "n", false)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(titles(sortForKeyPath(items, "title", false)), (std::vector<std::string>{"c", "b", "a"}));
    // "a" has no owner, so its path ends in nothing and it comes first; then owner ranks 1 and 2
    // follow.
    EXPECT_EQ(titles(sortForKeyPath(items, "owner.rank", true)), (std::vector<std::string>{"a", "c", "b"}));
}

TEST(ZVObjectArrayTest, FiltersByEqualityAndContainment) {
    const auto items = records(
        {{{"title", std::string("lip gloss")}, {"mode", 0}, {"tags", std::vector<std::any>{std::string("red")}}},
         {{"title", std::string("hair")}, {"mode", 1u}},
         {{"title", std::string("lipstick")}, {"mode", 0.0}}});
    struct Case {
        PredicateOperator op;
        const char* keyPath;
        std::any value;
        std::vector<std::string> expected;
    };
    // Numbers are equal by value across types, so 0 matches both 0 and 0.0, but the text "0"
    // matches no number. Containment means a case-sensitive substring for text and membership for
    // a list; an absent key matches nothing.
    const std::vector<Case> cases = {
        {PredicateOperator::equalTo, "mode", 0, {"lip gloss", "lipstick"}},
        {PredicateOperator::equalTo, "mode", 1, {"hair"}},
        {PredicateOperator::equalTo, "title", std::string("hair"), {"hair"}},
        {PredicateOperator::equalTo, "mode", std::string("0"), {}},
        {PredicateOperator::contains, "title", std::string("lip"), {"lip gloss", "lipstick"}},
        {PredicateOperator::contains, "title", std::string("Lip"), {}},
        {PredicateOperator::contains, "tags", std::string("red"), {"lip gloss"}},
        {PredicateOperator::contains, "missing", std::string("x"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(filterWithType(items, c.op, c.keyPath, c.value)), c.expected) << c.keyPath;
}

}  // namespace
}  // namespace pellix::support
