/*
 * Splits a project picture's file name into its identifier and its kind, and returns nothing for
 * names of another form.
 */
#include "projects/ProjectPictureName.hpp"

#include <regex>

namespace pellix {

std::optional<ProjectPictureName> projectPictureName(const std::string& file) {
    static const std::regex projectPicture(
        "([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})_(original|thumb|project|edited)\\.png");
    // The whole name has to match, so lower-case hex digits or a further suffix such as ".png.tmp"
    // are refused.
    std::smatch name;
    if (!std::regex_match(file, name, projectPicture)) return std::nullopt;
    return ProjectPictureName{name[1].str(), name[2].str()};
}

}  // namespace pellix
