/*
 * Gives typed access to the named values of a project's row. Setters hand the value to `mustSet`;
 * getters check the kind of the JSON value before converting it, so one of another kind reads as
 * 0, false or no string instead of throwing.
 */
#include "projects/ProjectDTO.hpp"

namespace pellix {

namespace {
// Integers are tried first because a double holds them exactly only up to 2^53. Other numbers lose
// their fraction towards zero, so 3.7 gives 3 and -3.7 gives -3.
std::int64_t integerOf(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return 0;
}
}  // namespace

std::uint64_t ProjectDTO::projectType() const { return static_cast<std::uint64_t>(integerOf(value("projectType"))); }

void ProjectDTO::setProjectType(std::uint64_t type) { mustSet("projectType", type); }

std::optional<std::string> ProjectDTO::strCanvasFrame() const {
    const auto& v = value("strCanvasFrame");
    return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
}

void ProjectDTO::setStrCanvasFrame(const std::string& frame) { mustSet("strCanvasFrame", frame); }

double ProjectDTO::flPadding() const {
    const auto& v = value("flPadding");
    // The trip through float drops digits: a stored 0.1 comes back as about 0.10000000149.
    return v.is_number() ? static_cast<double>(static_cast<float>(v.get<double>())) : 0.0;
}

void ProjectDTO::setFlPadding(double padding) { mustSet("flPadding", padding); }

std::int64_t ProjectDTO::filterIndex() const { return integerOf(value("filterIndex")); }

void ProjectDTO::setFilterIndex(std::int64_t index) { mustSet("filterIndex", index); }

bool MakeupDTO::hasRetouchApplied() const { return integerOf(value("hasRetouchApplied")) != 0; }

void MakeupDTO::setHasRetouchApplied(bool applied) { mustSet("hasRetouchApplied", applied); }

}  // namespace pellix
