#pragma once
#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/support/ZVObject.hpp"

namespace pellix::support {

// The platform's comparison operators that the array filter takes, by their raw values.
enum class PredicateOperator : int { equalTo = 4, contains = 99 };

// The value at a dotted key path ("owner.name"); every step but the last must hold a record.
std::any valueForKeyPath(const ZVObject& record, const std::string& keyPath);
// Numbers by value, texts by their characters; nothing orders first; other pairs are equal.
int compareValues(const std::any& a, const std::any& b);
// equalTo: same number or same text. contains: a text holding the other text, or a list of
// values holding an equal one.
bool predicateHolds(PredicateOperator op, const std::any& left, const std::any& right);

// A sorted copy; records with equal values keep their order.
template <class T>
std::vector<std::shared_ptr<T>> sortForKeyPath(const std::vector<std::shared_ptr<T>>& items, const std::string& keyPath,
                                               bool ascending) {
    std::vector<std::shared_ptr<T>> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        const int c = compareValues(valueForKeyPath(*a, keyPath), valueForKeyPath(*b, keyPath));
        return ascending ? c < 0 : c > 0;
    });
    return sorted;
}

// The records whose value at the key path satisfies the operator against the value.
template <class T>
std::vector<std::shared_ptr<T>> filterWithType(const std::vector<std::shared_ptr<T>>& items, PredicateOperator op,
                                               const std::string& keyPath, const std::any& value) {
    std::vector<std::shared_ptr<T>> kept;
    for (const auto& item : items)
        if (predicateHolds(op, valueForKeyPath(*item, keyPath), value)) kept.push_back(item);
    return kept;
}

}  // namespace pellix::support
