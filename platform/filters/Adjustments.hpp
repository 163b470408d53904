#pragma once
// The colour adjustments: each a colour filter with its parameters, their neutral values leaving
// the picture as it is. Setting a parameter takes effect with the next frame.
#include "platform/filters/ColourFilter.hpp"

namespace pellix::filters {

// Adds to red, green and blue: −1 … 1, neutral 0.
class BrightnessFilter : public ColourFilter {
public:
    float brightness() const { return brightness_; }
    void setBrightness(float value) { brightness_ = acceptedParameter(value, brightness_, -1, 1); }

protected:
    ColourStagePtr stage() const override;

private:
    float brightness_ = 0;
};

// Moves colours away from (above 1) or towards (below 1) their luminance: 0 … 2, neutral 1.
class SaturationFilter : public ColourFilter {
public:
    float saturation() const { return saturation_; }
    void setSaturation(float value) { saturation_ = acceptedParameter(value, saturation_, 0, 2); }

protected:
    ColourStagePtr stage() const override;

private:
    float saturation_ = 1;
};

// Stretches colours away from middle grey: 0 … 4, neutral 1.
class ContrastFilter : public ColourFilter {
public:
    float contrast() const { return contrast_; }
    void setContrast(float value) { contrast_ = acceptedParameter(value, contrast_, 0, 4); }

protected:
    ColourStagePtr stage() const override;

private:
    float contrast_ = 1;
};

// Turns the hue, in degrees (any value, 360 a whole turn), keeping luminance: neutral 0.
class HueFilter : public ColourFilter {
public:
    float hue() const { return hue_; }
    void setHue(float degrees) { hue_ = acceptedParameter(degrees, hue_, -36000, 36000); }

protected:
    ColourStagePtr stage() const override;

private:
    float hue_ = 0;
};

// White balance by colour temperature in kelvin: above 5000 warmer, below cooler; 1000 … 40000,
// neutral 5000.
class WhiteBalanceFilter : public ColourFilter {
public:
    float temperature() const { return temperature_; }
    void setTemperature(float kelvin) { temperature_ = acceptedParameter(kelvin, temperature_, 1000, 40000); }

protected:
    ColourStagePtr stage() const override;

private:
    float temperature_ = 5000;
};

// Scales red, green and blue: 0 … 4 each, neutral 1.
class RGBFilter : public ColourFilter {
public:
    float red() const { return red_; }
    float green() const { return green_; }
    float blue() const { return blue_; }
    void setRed(float value) { red_ = acceptedParameter(value, red_, 0, 4); }
    void setGreen(float value) { green_ = acceptedParameter(value, green_, 0, 4); }
    void setBlue(float value) { blue_ = acceptedParameter(value, blue_, 0, 4); }

protected:
    ColourStagePtr stage() const override;

private:
    float red_ = 1, green_ = 1, blue_ = 1;
};

// Multiplies by 2 to the power of the exposure: −10 … 10, neutral 0.
class ExposureFilter : public ColourFilter {
public:
    float exposure() const { return exposure_; }
    void setExposure(float value) { exposure_ = acceptedParameter(value, exposure_, -10, 10); }

protected:
    ColourStagePtr stage() const override;

private:
    float exposure_ = 0;
};

// Multiplies brightness (red, green and blue alike) and then saturation (away from the
// luminance), each by a factor: 0 … 4, neutral 1.
class HSBFilter : public ColourFilter {
public:
    float brightness() const { return brightness_; }
    float saturation() const { return saturation_; }
    void adjustBrightness(float factor) { brightness_ = acceptedParameter(factor, brightness_, 0, 4); }
    void adjustSaturation(float factor) { saturation_ = acceptedParameter(factor, saturation_, 0, 4); }

protected:
    ColourStagePtr stage() const override;

private:
    float brightness_ = 1, saturation_ = 1;
};

}  // namespace pellix::filters
