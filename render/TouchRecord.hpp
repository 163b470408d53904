#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/support/ZVObject.hpp"
#include "render/BrushingMode.hpp"

namespace pellix {

// One segment of a stroke, made from {"from": point, "to": point} (canvas points, y from the bottom).
class Touch : public support::ZVObject {
public:
    core::Point2D from() const { return point("from"); }
    core::Point2D to() const { return point("to"); }

private:
    core::Point2D point(const std::string& key) const;
};

using TouchPtr = std::shared_ptr<Touch>;

// One recorded stroke, so that it can be stamped again: the action name of the undo step it
// belongs to, its segments, its brushing mode and the brush size when it ended. "mode" is kept
// as an unsigned number whatever number it is given as.
class TouchRecord : public support::ZVObject {
public:
    static std::shared_ptr<TouchRecord> make(const std::string& action, std::vector<TouchPtr> touches,
                                             unsigned long mode, double brushSize);

    std::string action() const;
    std::vector<TouchPtr> touches() const;
    unsigned long mode() const;
    double brushSize() const;

    void updateValue(std::any value, const std::string& key) override;
    std::any serializeValue(const std::string& key) const override;

protected:
    std::vector<std::string> declaredProperties() const override { return {"action", "touches", "mode", "brushSize"}; }
};

using TouchRecordPtr = std::shared_ptr<TouchRecord>;
using TouchRecordList = std::vector<TouchRecordPtr>;

}  // namespace pellix
