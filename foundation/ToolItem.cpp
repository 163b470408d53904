/*
 * Builds the entries of the editor's menu bars from constant tables and gives each slider its
 * starting and reset values. A list function passes a table and a rule for tunes to makeItems,
 * which creates one ToolItem per row in row order. The constructor then derives defaultTune from
 * the first tune through defaultTuneFor, and resetTune runs that function again on defaultTune.
 * The slider's tune and defaultTune have to stay separate objects, or moving the slider would
 * change what a reset returns to.
 */
#include "foundation/ToolItem.hpp"

#include <array>
#include <span>
#include <utility>

#include "foundation/GPUTuneCreator.hpp"

namespace pellix {
namespace {

// The face-shape sliders are centred: 0 in [-1, 1] at the middle of -100 to 100.
TunePtr centredFaceTune() { return Tune::createTuneForFace1(0, -1, 1, 0, -100, 100); }

// The smile only pulls one way: 0 in [0, 1], slider 0 on 0 to 100.
TunePtr smileTune() { return Tune::createTuneForFace1(0, 0, 1, 0, 0, 100); }

// Accessories start fully opaque: 1 in [0, 1], slider 100 on 0 to 100.
TunePtr accessoryTune() { return Tune::createTuneForFace1(1, 0, 1, 100, 0, 100); }

// The tune a tool's slider returns to, starting from `initial` (the entry's first tune at creation,
// its default tune on reset). Keeps the identifier of `initial`.
TunePtr defaultTuneFor(std::optional<Tool> tool, const Tune& initial) {
    TunePtr tune;
    // An entry without a type is treated as None and takes the default branch, which rebuilds its
    // own range.
    switch (tool.value_or(Tool::None)) {
    case Tool::FACE_Smile:
        tune = smileTune();
        break;
    case Tool::FACE_Width:
    case Tool::FACE_Jaw:
    case Tool::LIPS_Size:
    case Tool::LIPS_Height:
    case Tool::LIPS_Width:
    case Tool::NOSE_Size:
    case Tool::NOSE_Width:
    case Tool::NOSE_Lift:
    case Tool::NOSE_Tip:
    case Tool::EYES_Size:
    case Tool::EYES_Width:
    case Tool::EYES_Height:
    case Tool::EYES_Distance:
        // The initial tune's range is ignored here: these tools go back to 0 in the middle
        // whatever it was.
        tune = centredFaceTune();
        break;
    // Accessories_add and Accessories_delete are not listed but end up the same: the default
    // branch turns their initial 1 in [0, 1] into a tune with the slider at 100 on 0 to 100.
    case Tool::Accessories:
    case Tool::Accessories_size:
    case Tool::Accessories_reshape:
    case Tool::Accessories_restore:
    case Tool::Accessories_erase:
        tune = accessoryTune();
        break;
    case Tool::Brightness:
    case Tool::Saturation:
    case Tool::Sharpen:
    case Tool::Warmify:
    case Tool::RGB:
    case Tool::Contrast:
    case Tool::HUE: {
        // The adjustment list holds the right tune, already numbered, at the identifier's position.
        TuneList adjustments = GPUTuneCreator::CreateTunes();
        // The identifier is used as an index, so it is checked on both sides first. Identifier 2,
        // for example, picks the third tune, the place of Contrast in kHSBCSubTools. The early
        // return skips the numbering below, since this tune already has its identifier.
        if (initial.tuneID >= 0 && initial.tuneID < std::ssize(adjustments))
            return adjustments[static_cast<std::size_t>(initial.tuneID)];
        // Not an adjustment identifier: keep the entry's own range like any other tool.
        [[fallthrough]];
    }
    default:
        // Only the default value and the range carry over; createTune puts the slider at 100 on 0
        // to 100. A brush's 0.5 in [0, 1] therefore comes back as 0.5 with the slider at 100.
        tune = Tune::createTune(initial.defaultValue, initial.minValue, initial.maxValue);
        break;
    }
    // Without this the new tune would have identifier 0, and a later reset, which starts from
    // defaultTune, would have lost the original number.
    tune->tuneID = initial.tuneID;
    return tune;
}

// A table row. The icon names are string literals, so rows can be constexpr, and each item made
// from a row holds its own copy of the text.
struct Entry {
    Tool tool;
    const char* icon;
    const char* selectedIcon;
};

// Entries that appear both in a tool bar and in their own tool view.
constexpr Entry kRetouch{Tool::Retouch, "retouch_icon", "retouch_active_icon"};
constexpr Entry kSmooth{Tool::Smooth, "smooth_icon", "smooth_active_icon"};
constexpr Entry kSmoother{Tool::Smoother, "smoother_icon", "smoother_active_icon"};
constexpr Entry kHeal{Tool::Heal, "heal_icon", "heal_active_icon"};
constexpr Entry kReshape{Tool::Reshape, "reshape_icon", "reshape_active_icon"};
constexpr Entry kWhiten{Tool::Whiten, "Whiten_icon", "Whiten_active_icon"};
constexpr Entry kEraser{Tool::Eraser, "Eraser_icon", "Eraser_active_icon"};

constexpr std::array kFeatures{
    Entry{Tool::Face, "beautify_notSelected", "beautify_selected"},
    Entry{Tool::Glimora, "faceLift_notSelected", "faceLift_selected"},
    Entry{Tool::Makeup, "makeup_notSelected", "makeup_selected"},
    Entry{Tool::Filters, "filter_notSelected", "filter_selected"},
    Entry{Tool::Adjust, "adjust_notSelected", "adjust_selected"},
    Entry{Tool::Accessories, "accessory_notSelected", "accessory_selected"},
};

constexpr std::array kFaceTools{kRetouch, kSmooth, kSmoother, kHeal, kReshape};

constexpr std::array kGlimoraTools{
    Entry{Tool::Tavro_Face, "face", "face_s"},
    Entry{Tool::Tavro_Eye, "eye", "eye_s"},
    Entry{Tool::Tavro_Nose, "nose", "nose_s"},
    Entry{Tool::Tavro_Lip, "lips", "lips_s"},
    kWhiten,
};

constexpr std::array kAdjustTools{
    Entry{Tool::LensBlur, "lens_blur_icon", "lens_blur_icon"},
    Entry{Tool::HSBC, "adjust_sub_icon", "adjust_sub_icon"},
    Entry{Tool::LightFX, "light_fx_icon", "light_fx_icon"},
};

constexpr std::array kMakeupTools{
    Entry{Tool::Lip, "lip_recolor", "lip_recolor"},
    Entry{Tool::Hair, "hair_recolor", "hair_recolor"},
    Entry{Tool::Eye, "eyeLash", "eyeLash"},
};

constexpr std::array kAccessoriesSubTools{
    Entry{Tool::Accessories_add, "add", "add_s"},
    Entry{Tool::Accessories_size, "size", "size_s"},
    Entry{Tool::Accessories_reshape, "reshape", "reshape_s"},
    Entry{Tool::Accessories_erase, "erase", "erase_s"},
    Entry{Tool::Accessories_restore, "restore", "restore_s"},
    Entry{Tool::Accessories_delete, "delete", "delete_s"},
};

constexpr std::array kReshapeSubTools{
    kReshape,
    Entry{Tool::Refine, "refine_icon", "refine_active_icon"},
    Entry{Tool::Restore, "restore_icon", "restore_active_icon"},
};

constexpr std::array kEyeSubTools{
    Entry{Tool::EYES_Size, "eye_size", "eye_size_s"},
    Entry{Tool::EYES_Width, "eye_width", "eye_width_s"},
    Entry{Tool::EYES_Height, "eye_height", "eye_height_s"},
    Entry{Tool::EYES_Distance, "eye_distance", "eye_distance_s"},
};

constexpr std::array kNoseSubTools{
    Entry{Tool::NOSE_Size, "nose_size", "nose_size_s"},
    Entry{Tool::NOSE_Width, "nose_width", "nose_width_s"},
    Entry{Tool::NOSE_Lift, "lift", "lift_s"},
    Entry{Tool::NOSE_Tip, "tip", "tip_s"},
};

// Smile has to stay first: subTools gives the one-way range to position 0 and the centred range to
// the rest.
constexpr std::array kFaceShapeSubTools{
    Entry{Tool::FACE_Smile, "smile", "smile_s"},
    Entry{Tool::FACE_Width, "face_width", "face_width_s"},
    Entry{Tool::FACE_Jaw, "jaw", "jaw_s"},
};

constexpr std::array kLipSubTools{
    Entry{Tool::LIPS_Size, "lips_size", "lips_size_s"},
    Entry{Tool::LIPS_Height, "lips_height", "lips_height_s"},
    Entry{Tool::LIPS_Width, "lips_width", "lips_width_s"},
};

constexpr std::array kLensBlurSubTools{
    Entry{Tool::Blur, "blur_sub_icon", "blur_active_sub_icon"},
    Entry{Tool::Tranx, "Transition_sub_icon", "Transition_active_sub_icon"},
    Entry{Tool::Vignette, "vignette_sub_icon", "vignette_active_sub_icon"},
};

// Ordered like GPUTuneCreator::CreateTunes, whose element i each entry takes.
constexpr std::array kHSBCSubTools{
    Entry{Tool::Brightness, "brightness_icon", "brightness_active_icon"},
    Entry{Tool::Saturation, "saturation_icon", "saturation_active_icon"},
    Entry{Tool::Contrast, "contrast_icon", "contrast_active_icon"},
    Entry{Tool::HUE, "hue_icon", "hue_active_icon"},
    Entry{Tool::Sharpen, "sharpen_icon", "sharpen_active_icon"},
    Entry{Tool::Warmify, "warmify_icon", "warmify_active_icon"},
    Entry{Tool::RGB, "RGB_icon", "RGB_active_icon"},
};

// One new entry per table row; `tuneAt(position)` gives its one tune (null for no slider).
template <class TuneAt>
ToolItem::List makeItems(std::span<const Entry> entries, TuneAt&& tuneAt) {
    ToolItem::List items;
    items.reserve(entries.size());
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const Entry& entry = entries[position];
        // tuneAt returns a single TunePtr, so the one-tune constructor is chosen and even a null
        // tune is stored as an element, giving tunes a size of 1 for every entry built here.
        items.push_back(std::make_shared<ToolItem>(entry.icon, entry.selectedIcon, entry.tool, tuneAt(position)));
    }
    return items;
}

// Entries made with this hold one null tune and no defaultTune, so resetTune leaves them alone.
TunePtr noTune(std::size_t) { return nullptr; }

// A brush tool and its eraser: the tool's slider starts at the middle strength, the eraser has none.
ToolItem::List brushWithEraser(const Entry& brush) {
    return makeItems(std::array{brush, kEraser},
                     [](std::size_t position) { return position == 0 ? Tune::createDefaultTune() : nullptr; });
}

}  // namespace

ToolItem::ToolItem(std::optional<std::string> iconName, std::optional<std::string> selectedIcon,
                   std::optional<Tool> type, TuneList tunes)
    : iconName(std::move(iconName)), selectedIcon(std::move(selectedIcon)), type(type), tunes(std::move(tunes)) {
    // Written with this-> because the parameters have the same names and may already be moved
    // from. An empty list or a null first tune leaves defaultTune null, which is how resetTune
    // recognises an entry with nothing to restore.
    if (!this->tunes.empty() && this->tunes.front()) defaultTune = defaultTuneFor(this->type, *this->tunes.front());
}

ToolItem::ToolItem(std::optional<std::string> iconName, std::optional<std::string> selectedIcon,
                   std::optional<Tool> type, TunePtr tune)
    : ToolItem(std::move(iconName), std::move(selectedIcon), type, TuneList{std::move(tune)}) {}

void ToolItem::resetTune() {
    if (!defaultTune) return;
    // Derived from defaultTune, not from the slider's tune, which may have been moved. Only this
    // entry's pointer is replaced; other entries sharing the old tune keep it.
    TunePtr fresh = defaultTuneFor(type, *defaultTune);
    // The list is public and may be empty by now, so the first place may have to be made.
    if (tunes.empty())
        tunes.push_back(std::move(fresh));
    else
        tunes.front() = std::move(fresh);
}

ToolItem::List ToolItem::features() { return makeItems(kFeatures, noTune); }

ToolItem::List ToolItem::faceTools() { return makeItems(kFaceTools, noTune); }

ToolItem::List ToolItem::glimoraTools() { return makeItems(kGlimoraTools, noTune); }

ToolItem::List ToolItem::adjustTools() { return makeItems(kAdjustTools, noTune); }

ToolItem::List ToolItem::makeupTools() { return makeItems(kMakeupTools, noTune); }

ToolItem::List ToolItem::subTools(Tool tool) {
    switch (tool) {
    case Tool::Accessories: {
        // One tune for all six actions, so the slider reads the same whichever action is chosen.
        TunePtr shared = accessoryTune();
        // The lambda hands out the same pointer each time, but each entry's constructor still
        // builds its own defaultTune.
        return makeItems(kAccessoriesSubTools, [&](std::size_t) { return shared; });
    }
    case Tool::Smooth:
        return brushWithEraser(kSmooth);
    case Tool::Smoother:
        return brushWithEraser(kSmoother);
    case Tool::Whiten:
        return brushWithEraser(kWhiten);
    case Tool::Heal:
        // Unlike the other brushes with an eraser, Heal gets no slider.
        return makeItems(std::array{kHeal, kEraser}, noTune);
    case Tool::Reshape:
        return makeItems(kReshapeSubTools, noTune);
    case Tool::Tavro_Eye:
        return makeItems(kEyeSubTools, [](std::size_t) { return centredFaceTune(); });
    case Tool::Tavro_Nose:
        return makeItems(kNoseSubTools, [](std::size_t) { return centredFaceTune(); });
    case Tool::Tavro_Lip:
        return makeItems(kLipSubTools, [](std::size_t) { return centredFaceTune(); });
    case Tool::Tavro_Face:
        return makeItems(kFaceShapeSubTools,
                         [](std::size_t position) { return position == 0 ? smileTune() : centredFaceTune(); });
    case Tool::LensBlur:
        return makeItems(kLensBlurSubTools, [](std::size_t) { return Tune::createTune(0, 0, 1); });
    case Tool::HSBC: {
        TuneList adjustments = GPUTuneCreator::CreateTunes();
        // Indexed without a check, so CreateTunes must return at least seven tunes, one per row.
        // Adding or moving a row needs the same change there, or a slider would drive another
        // tool's range.
        return makeItems(kHSBCSubTools, [&](std::size_t position) { return adjustments[position]; });
    }
    // Reached, for example, by Retouch, LightFX and the three makeup tools.
    default:
        return {};
    }
}

}  // namespace pellix
