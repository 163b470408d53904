#pragma once
#include <optional>
#include <string>

namespace pellix {

// A project picture's file in the pictures' folder, "<guid>_<kind>.png", as the app names it.
struct ProjectPictureName {
    std::string guid;
    std::string kind;  // "original", "thumb", "project" or "edited"
};

// The guid and kind a file name gives, when it is a name the app gives project pictures; none for
// any other file of the user's folder.
std::optional<ProjectPictureName> projectPictureName(const std::string& file);

}  // namespace pellix
