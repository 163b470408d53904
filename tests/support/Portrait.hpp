#pragma once
#include <memory>
#include <stdexcept>

#include "platform/image/Image.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// The real portrait of tests/data, loaded once per test program.
inline const std::shared_ptr<img::Image>& portraitImage() {
    static const std::shared_ptr<img::Image> image = [] {
        auto loaded = img::Image::load(dataPath("portrait.png"));
        if (!loaded) throw std::runtime_error(loaded.error());
        return *loaded;
    }();
    return image;
}

// Its pixels upright.
inline const img::Bitmap& portraitBitmap() {
    static const img::Bitmap upright = portraitImage()->uprightBitmap();
    return upright;
}

}  // namespace pellix::test
