#pragma once
#include <any>
#include <optional>

namespace pellix {

// The number an untyped value holds (a notification entry, a record field): any integer, floating
// or Boolean kind; none for anything else.
std::optional<double> numberValue(const std::any& value);

}  // namespace pellix
