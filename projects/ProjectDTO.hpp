#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/support/ZVCoreObject.hpp"

namespace pellix {

// The stored row of a project.
class ProjectDTO : public support::ZVCoreObject {
public:
    static constexpr const char* entity = "ProjectDTO";

    std::uint64_t projectType() const;  // 0 when unset
    void setProjectType(std::uint64_t type);
    std::optional<std::string> strCanvasFrame() const;
    void setStrCanvasFrame(const std::string& frame);
    // Written as a double, read back as a float, as the store's number kind was used.
    double flPadding() const;
    void setFlPadding(double padding);
    std::int64_t filterIndex() const;
    void setFilterIndex(std::int64_t index);
};

// The row of a makeup project.
class MakeupDTO : public ProjectDTO {
public:
    static constexpr const char* entity = "MakeupDTO";

    bool hasRetouchApplied() const;
    void setHasRetouchApplied(bool applied);
};

}  // namespace pellix
