#pragma once
#include <cstdint>

namespace pellix {

// The kind of a project, stored as a number in its row; rows may hold other numbers too.
enum ProjectType : std::uint64_t {
    ProjectTypePomwick = 0,
    ProjectTypeCollage = 1,
    ProjectTypePhotoEdit = 2,
    ProjectTypeMakeup = 3,
};

}  // namespace pellix
