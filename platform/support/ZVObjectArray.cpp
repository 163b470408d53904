/*
 * Reads loosely typed record values by dotted key path, then compares and tests them. The path
 * walk yields a std::any, and both the ordering and the predicate first reduce that to either a
 * number or a text view. The sort and filter templates in the header build on these functions, so
 * what counts as equal or missing here decides their results.
 */
#include "platform/support/ZVObjectArray.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pellix::support {

namespace {
template <class N>
bool readNumber(const std::any& v, long double& out) {
    if (const auto* n = std::any_cast<N>(&v)) {
        out = static_cast<long double>(*n);
        return true;
    }
    return false;
}

// std::any_cast matches the exact stored type and never converts, so each numeric type needs its
// own attempt; a type not listed is no number. A bool counts as 0 or 1.
std::optional<long double> numberIn(const std::any& v) {
    long double n = 0;
    if (readNumber<int>(v, n) || readNumber<unsigned>(v, n) || readNumber<long>(v, n) ||
        readNumber<unsigned long>(v, n) || readNumber<long long>(v, n) || readNumber<unsigned long long>(v, n) ||
        readNumber<double>(v, n) || readNumber<float>(v, n) || readNumber<bool>(v, n) || readNumber<short>(v, n) ||
        readNumber<unsigned short>(v, n))
        return n;
    return std::nullopt;
}

// The view points at characters the std::any holds or refers to, so it must not outlive them.
std::optional<std::string_view> textIn(const std::any& v) {
    if (const auto* s = std::any_cast<std::string>(&v)) return std::string_view(*s);
    if (const auto* c = std::any_cast<const char*>(&v)) return std::string_view(*c);
    return std::nullopt;
}
}  // namespace

std::any valueForKeyPath(const ZVObject& record, const std::string& keyPath) {
    const ZVObject* current = &record;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = keyPath.find('.', start);
        // On the last step dot is npos, and substr cuts the huge length to the end of the string.
        // For "owner.name" the steps are "owner", then "name" from index 6.
        std::any v = current->valueForKey(keyPath.substr(start, dot - start));
        if (dot == std::string::npos) return v;
        const auto* next = std::any_cast<ZVObjectPtr>(&v);
        if (!next || !*next) return {};
        current = next->get();
        start = dot + 1;
    }
}

int compareValues(const std::any& a, const std::any& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value() ? 0 : (a.has_value() ? 1 : -1);
    if (auto x = numberIn(a), y = numberIn(b); x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    if (auto x = textIn(a), y = textIn(b); x && y) {
        const int c = x->compare(*y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

bool predicateHolds(PredicateOperator op, const std::any& left, const std::any& right) {
    if (!left.has_value() || !right.has_value()) return false;
    // compareValues also gives 0 for pairs it cannot order, so equality needs this check: the
    // number 3 and the text "3" compare as 0 but are not equal.
    const bool comparable = (numberIn(left) && numberIn(right)) || (textIn(left) && textIn(right));
    switch (op) {
        case PredicateOperator::equalTo:
            return comparable && compareValues(left, right) == 0;
        case PredicateOperator::contains: {
            if (auto text = textIn(left), part = textIn(right); text && part)
                return text->find(*part) != std::string_view::npos;
            if (const auto* list = std::any_cast<std::vector<std::any>>(&left))
                return std::any_of(list->begin(), list->end(), [&](const std::any& v) {
                    return predicateHolds(PredicateOperator::equalTo, v, right);
                });
            return false;
        }
    }
    return false;
}

}  // namespace pellix::support
