#include "tools/content/ContentTree.hpp"

#include <fstream>
#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

namespace pellix::tools {

std::string ContentTree::url(const std::string& relative) const {
    std::string out = baseURL;
    for (char c : relative) {
        if (c == ' ') out += "%20";
        else if (c == '&') out += "%26";
        else out += c;
    }
    return out;
}

void ContentTree::writePNG(const std::string& relative, const cv::Mat& picture) const {
    const std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::vector<unsigned char> bytes;
    // A middle level: much smaller than the fastest, at half the cost of the default. The encoder
    // adds no time stamp, so the bytes repeat exactly.
    if (!cv::imencode(".png", picture, bytes, {cv::IMWRITE_PNG_COMPRESSION, 1}))
        throw std::runtime_error("cannot encode " + file.string());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace pellix::tools
