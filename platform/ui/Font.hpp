#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pellix::ui {

class FontFace;

enum class FontWeight { light, regular, medium, semibold, bold };

// A typeface at a size in points. Faces come from the installed font packages: the Quicksand
// family by name ("Quicksand-Regular", "Quicksand-Medium", "Quicksand-Bold", "Quicksand-Light")
// and DejaVu Sans as the system font; characters a face lacks are drawn from the system font.
class Font {
public:
    // None when no font of that name is installed.
    static std::optional<Font> named(const std::string& name, double pointSize);
    static Font systemFont(double pointSize, FontWeight weight = FontWeight::regular);
    static Font boldSystemFont(double pointSize) { return systemFont(pointSize, FontWeight::bold); }

    const std::string& name() const;
    double pointSize() const { return size_; }
    Font withSize(double pointSize) const { return Font(face_, pointSize); }

    // Metrics in points: the ascender above the baseline, the descender below it (negative) and the
    // distance between baselines.
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    // The advance width of UTF-8 text on one line.
    double width(std::string_view utf8) const;

    const FontFace& face() const { return *face_; }
    bool operator==(const Font& o) const { return face_ == o.face_ && size_ == o.size_; }

private:
    Font(std::shared_ptr<const FontFace> face, double size) : face_(std::move(face)), size_(size) {}
    std::shared_ptr<const FontFace> face_;
    double size_;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

}  // namespace pellix::ui
