#pragma once
#include <memory>
#include <vector>

#include "app/DeviceDetails.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The card of the support mail's picture: the app, its version, the machine, the system, the
// user's language and country, whether the app was rated, and the app's identifiers. A detail
// that is not known leaves out its line, caption and separators included.
class DeviceSpecifcationViewController : public ui::ViewController {
public:
    explicit DeviceSpecifcationViewController(DeviceDetails details = DeviceDetails::current());

    void loadView() override;

    // Fills the card from the details and draws it (the view must be loaded).
    img::ImagePtr getDeviceSpecificationImage();
    // The view and its subviews over a transparent background at the screen's scale.
    static img::ImagePtr imageFromView(const ui::View& view);

    static constexpr const char* reviewStatusText = "Rated on the App Store";

    std::shared_ptr<ui::View> viewDeviceSpecView;
    std::shared_ptr<ui::Label> lblAppTitle, lblAppVersion, lblDeviceModel, lblIOSVersion, lblPrefferedLanguage,
        lblReviewStatus, lblCountry, lblBundleId;

private:
    // A line of the card: its caption and its value, which wraps when long.
    struct Line {
        std::shared_ptr<ui::Label> caption, value;
    };
    // Places the lines with a value one under the other and sizes the card to them.
    void layOutLines();

    DeviceDetails details_;
    std::vector<Line> lines_;
};

}  // namespace pellix
