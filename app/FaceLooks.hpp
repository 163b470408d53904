#pragma once
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "editor/AccessoriesPanel.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// What the open makeup tool gave each face of the picture (by index), the slider values each face
// gave each look in this editor, and what each face's look changed in the picture when the face
// was left. A look's tunes are one set for every face (a panel hands over one record per colour),
// so a look chosen for a face first takes that face's own values: those it last had on that face,
// else those it had when this editor first used it; never the values another face gave it. A face
// chosen again takes its look up on the picture without it, so that the look is drawn once; the
// faces' masks are found on the picture without any face's look, so that where one face's lips or
// hair are found does not follow what another face was given, or in which order. Main thread only.
class FaceLooks {
public:
    using Look = PanelRecord::Record;

    // The look the face was last given with the open tool; none once the tool ended.
    std::optional<Look> lookOf(int face) const;
    // The look chosen for the face: the look the sliders drove until now keeps their values for
    // its face, and the chosen look's tunes take the values of this face.
    void choose(int face, const Look& look);
    // Another face is edited: the sliders drive no look any more, and what they set stays the
    // values of the face left.
    void leaveFace();
    // The face left keeps its look in the picture: `under` is the picture the look was drawn on,
    // `with` the picture with it.
    void keep(int face, img::ImagePtr under, img::ImagePtr with);
    // The picture now without the look the face keeps in it: the pixels that look changed, and
    // nothing changed since, as they were under it. None when the face keeps no look.
    img::ImagePtr pictureUnderLook(int face, const img::ImagePtr& now) const;
    // The picture no face's look is drawn on: the one the first look kept was drawn on, or `now`
    // while no face keeps one.
    img::ImagePtr pictureWithoutLooks(const img::ImagePtr& now) const;
    // The tool ended: the faces' looks are forgotten; the values they gave stay for the next time.
    void endTool();

private:
    struct TuneValues {
        float value, sliderValue;
    };
    using Values = std::vector<TuneValues>;
    struct Kept {
        img::ImagePtr under, with;
    };
    static Values valuesOf(const Look& look);
    static void give(const Look& look, const Values& values);

    std::map<int, Look> looks_;
    // The face and the look the sliders drive now.
    std::optional<std::pair<int, Look>> driven_;
    std::map<Look, Values> asFirstUsed_;
    std::map<std::pair<int, Look>, Values> valuesOfFaces_;
    std::map<int, Kept> kept_;
    img::ImagePtr withoutLooks_;
};

}  // namespace pellix
