#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace pellix::tools {

using Json = nlohmann::ordered_json;

// The content server's folder being written and the URL it is served under.
struct ContentTree {
    std::filesystem::path root;
    std::string baseURL;  // ends in "/"

    // The URL of a file or folder of the tree (names are ours: letters, digits, ".", "_", "-", "&", " ").
    std::string url(const std::string& relative) const;
    // Writes a picture as PNG (BGR or straight-alpha BGRA, 8 bits), making its folders.
    void writePNG(const std::string& relative, const cv::Mat& picture) const;
};

}  // namespace pellix::tools
