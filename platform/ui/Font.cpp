/*
 * Turns font names into shared faces and measures text with them. A name passes through openFace,
 * which keeps one face per name for every Font made from it, and fontFile, which picks the file.
 * Metrics and widths are worked out in font units and scaled to points only at the end.
 */
#include "platform/ui/Font.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "platform/core/Bundle.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/FontFace.hpp"

namespace pellix::ui {
namespace fs = std::filesystem;
namespace {

const char* const systemRegular = "DejaVuSans";
const char* const systemBold = "DejaVuSans-Bold";

// The bundle's fonts folder first, then the folders of the Debian font packages.
std::optional<fs::path> fontFile(const std::string& name) {
    // The name becomes part of a path, so one that is empty or could lead out of the font folders
    // finds nothing.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return std::nullopt;
    if (auto bundled = core::Bundle::path("fonts/" + name + ".ttf")) return bundled;
    for (const char* dir : {"/usr/share/fonts/truetype/quicksand", "/usr/share/fonts/truetype/dejavu"}) {
        const fs::path candidate = fs::path(dir) / (name + ".ttf");
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Misses are cached too: a name that failed once stays null until the process restarts. The lock
// is held while opening, so two threads never open the same name twice, and Font's equality can
// compare face pointers.
std::shared_ptr<const FontFace> openFace(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const FontFace>> faces;
    std::lock_guard lock(mutex);
    if (auto it = faces.find(name); it != faces.end()) return it->second;
    auto file = fontFile(name);
    auto opened = file ? FontFace::open(name, *file) : nullptr;
    faces[name] = opened;
    return opened;
}

}  // namespace

std::optional<Font> Font::named(const std::string& name, double pointSize) {
    auto f = openFace(name);
    if (!f) return std::nullopt;
    return Font(f, pointSize);
}

Font Font::systemFont(double pointSize, FontWeight weight) {
    const char* name = weight >= FontWeight::semibold ? systemBold : systemRegular;
    auto f = openFace(name);
    if (!f) core::fatal(std::string("the system font ") + name + " is not installed (Debian package fonts-dejavu-core)");
    return Font(f, pointSize);
}

const std::string& Font::name() const { return face_->name(); }

// Font units times point size over units per em: 1024 units in a 2048-unit em at 12 points give 6
// points.
double Font::ascender() const { return face_->ascender() * size_ / face_->unitsPerEm(); }
double Font::descender() const { return face_->descender() * size_ / face_->unitsPerEm(); }
double Font::lineHeight() const { return face_->height() * size_ / face_->unitsPerEm(); }

double Font::width(std::string_view utf8) const {
    // The temporary Font dies at once, but the cache in openFace still owns its face, so the
    // reference stays valid.
    const FontFace& fallback = systemFont(size_).face();
    double units = 0;
    unsigned previous = 0;
    for (char32_t c : decodeUtf8(utf8)) {
        // A character that neither face has is measured with this face's glyph 0.
        if (const unsigned g = face_->glyphIndex(c); g || !fallback.glyphIndex(c)) {
            units += face_->advance(g) + (previous ? face_->kerning(previous, g) : 0);
            previous = g;
        } else {
            // Converted to this face's units: 1024 of 2048 becomes 500 of 1000. Clearing previous
            // stops kerning across two faces.
            units += fallback.advance(fallback.glyphIndex(c)) * face_->unitsPerEm() / fallback.unitsPerEm();
            previous = 0;
        }
    }
    return units * size_ / face_->unitsPerEm();
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        char32_t cp;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes 2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so E2 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace pellix::ui
