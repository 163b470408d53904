#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Named values a program reads: floats, points, sizes and three-float vectors.
class Uniforms {
public:
    using Value = std::variant<float, core::Point2D, core::Size2D, std::array<float, 3>>;

    void set(const std::string& name, Value value) { values_[name] = std::move(value); }
    // The value of that name and kind, else the fallback.
    float floatValue(const std::string& name, float fallback = 0) const { return get(name, fallback); }
    core::Point2D point(const std::string& name, core::Point2D fallback = {}) const { return get(name, fallback); }
    core::Size2D size(const std::string& name, core::Size2D fallback = {}) const { return get(name, fallback); }
    std::array<float, 3> vec3(const std::string& name, std::array<float, 3> fallback = {}) const {
        return get(name, fallback);
    }

private:
    template <class T>
    T get(const std::string& name, T fallback) const {
        const auto it = values_.find(name);
        if (it == values_.end()) return fallback;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : fallback;
    }
    std::map<std::string, Value> values_;
};

// What a program sees for one output row: the same row of each input (all at the output's size),
// the whole input pictures for reads elsewhere, and the uniforms.
struct ProgramRow {
    int y = 0;
    int width = 0, height = 0;
    const std::uint8_t* inputs[3] = {};
    std::uint8_t* output = nullptr;
    const img::Bitmap* pictures[3] = {};
    const Uniforms* uniforms = nullptr;
};

// Computes a whole output row, pixels BGRA premultiplied; called for many rows at once on all
// cores, so it keeps no state of its own.
using Program = std::function<void(const ProgramRow& row)>;

// A filter of one to three inputs whose work is a program with named uniforms. The uniforms are
// read by the next frame; the input-size callback may set them from an input's size as it arrives.
class ProgramFilter : public Filter {
public:
    using InputSizeCallback = std::function<void(ProgramFilter& filter, core::Size2D size, int index)>;

    ProgramFilter(int inputCount, Program program) : Filter(inputCount), program_(std::move(program)) {}

    void setFloat(const std::string& name, float value) { uniforms_.set(name, value); }
    void setPoint(const std::string& name, core::Point2D value) { uniforms_.set(name, value); }
    void setSize(const std::string& name, core::Size2D value) { uniforms_.set(name, value); }
    void setFloatVec3(const std::string& name, std::array<float, 3> value) { uniforms_.set(name, value); }
    const Uniforms& uniforms() const { return uniforms_; }
    void setInputSizeCallback(InputSizeCallback callback) { inputSizeCallback_ = std::move(callback); }

    // A program that reads only the row it computes (never `ProgramRow::pictures`) may say so: an
    // input still pending colour steps that act per channel is then run through them row by row as
    // the program reads it, instead of over a whole new frame first.
    void setReadsOwnRowOnly(bool own) { readsOwnRowOnly_ = own; }

protected:
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;
    void inputSizeChanged(core::Size2D size, int index) override;

private:
    Program program_;
    Uniforms uniforms_;
    InputSizeCallback inputSizeCallback_;
    bool readsOwnRowOnly_ = false;
};

}  // namespace pellix::filters
