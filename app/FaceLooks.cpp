/*
 * Lets several faces share one set of slider objects by copying values in and out of them, and
 * takes a face's look back out of the picture by comparing pixels. choose first calls leaveFace to
 * store what the sliders hold, then writes the new face's values into the same tunes. keep
 * supplies the before and after pictures that pictureUnderLook later compares. endTool clears the
 * looks and pictures but not the two value maps.
 */
#include "app/FaceLooks.hpp"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "platform/core/Console.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

TuneList tunesOf(const FaceLooks::Look& look) {
    return std::visit([](const auto& record) { return record ? PanelRecord::of(record).tunes : TuneList{}; }, look);
}

}  // namespace

std::optional<FaceLooks::Look> FaceLooks::lookOf(int face) const {
    const auto look = looks_.find(face);
    return look == looks_.end() ? std::nullopt : std::optional(look->second);
}

void FaceLooks::choose(int face, const Look& look) {
    leaveFace();
    // try_emplace keeps the first entry, and it must run before give overwrites the tunes.
    asFirstUsed_.try_emplace(look, valuesOf(look));
    const auto own = valuesOfFaces_.find({face, look});
    give(look, own != valuesOfFaces_.end() ? own->second : asFirstUsed_.at(look));
    looks_.insert_or_assign(face, look);
    driven_.emplace(face, look);
}

void FaceLooks::leaveFace() {
    if (!driven_) return;
    valuesOfFaces_.insert_or_assign(*driven_, valuesOf(driven_->second));
    driven_.reset();
}

void FaceLooks::keep(int face, img::ImagePtr under, img::ImagePtr with) {
    // Every later look is drawn over the first one kept.
    if (kept_.empty()) withoutLooks_ = under;
    kept_.insert_or_assign(face, Kept{std::move(under), std::move(with)});
}

img::ImagePtr FaceLooks::pictureUnderLook(int face, const img::ImagePtr& now) const {
    const auto kept = kept_.find(face);
    if (kept == kept_.end() || !now || !kept->second.under || !kept->second.with) return nullptr;
    const img::Bitmap under = kept->second.under->uprightBitmap(), with = kept->second.with->uprightBitmap();
    img::Bitmap picture = now->uprightBitmap();
    const auto sameSize = [&](const img::Bitmap& other) {
        return other.width() == picture.width() && other.height() == picture.height();
    };
    if (!sameSize(under) || !sameSize(with)) {
        core::log(core::LogLevel::warning,
                  "Pellix: the picture changed size since a face's look was kept; it is not taken up");
        return nullptr;
    }
    // One BGRA pixel is one 32-bit word: a pixel is put back when the look changed it and nothing
    // changed it since (another face's look drawn over it stays).
    core::parallelFor(0, picture.height(), core::rowGrainFor(picture.width()), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* was = reinterpret_cast<const std::uint32_t*>(under.row(y));
            const auto* looked = reinterpret_cast<const std::uint32_t*>(with.row(y));
            auto* is = reinterpret_cast<std::uint32_t*>(picture.row(y));
            // With was 10 and looked 20, a pixel now 20 goes back to 10, while one now 30 stays
            // 30.
            for (int x = 0; x < picture.width(); ++x)
                if (was[x] != looked[x] && is[x] == looked[x]) is[x] = was[x];
        }
    });
    return img::Image::make(std::move(picture), now->scale());
}

img::ImagePtr FaceLooks::pictureWithoutLooks(const img::ImagePtr& now) const {
    return withoutLooks_ ? withoutLooks_ : now;
}

void FaceLooks::endTool() {
    leaveFace();
    looks_.clear();
    kept_.clear();
    withoutLooks_.reset();
}

FaceLooks::Values FaceLooks::valuesOf(const Look& look) {
    Values values;
    // A null tune still takes a slot, so that give can match values to tunes by index.
    for (const TunePtr& tune : tunesOf(look)) values.push_back(tune ? TuneValues{tune->value, tune->sliderValue} : TuneValues{});
    return values;
}

void FaceLooks::give(const Look& look, const Values& values) {
    const TuneList tunes = tunesOf(look);
    for (std::size_t i = 0; i < std::min(tunes.size(), values.size()); ++i)
        if (tunes[i]) {
            tunes[i]->value = values[i].value;
            tunes[i]->sliderValue = values[i].sliderValue;
        }
}

}  // namespace pellix
