#include "app/FaceLooks.hpp"

#include <algorithm>
#include <variant>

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

void FaceLooks::endTool() {
    leaveFace();
    looks_.clear();
}

FaceLooks::Values FaceLooks::valuesOf(const Look& look) {
    Values values;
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
