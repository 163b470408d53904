/*
 * Supplies the vector and matrix arithmetic for shader code on the CPU. The types are plain
 * values, and the matrix operators are built on the float4 ones: a matrix times a vector is a
 * weighted sum of columns, and a matrix product applies that to the columns of the right operand.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace pellix::gpu {

// Small vector types for shaders: components as the shading language names them.
struct float2 {
    float x = 0, y = 0;
    friend float2 operator+(float2 a, float2 b) { return {a.x + b.x, a.y + b.y}; }
    friend float2 operator-(float2 a, float2 b) { return {a.x - b.x, a.y - b.y}; }
    friend float2 operator*(float2 a, float s) { return {a.x * s, a.y * s}; }
};

struct float4 {
    float x = 0, y = 0, z = 0, w = 0;  // r, g, b, a for colours
    float r() const { return x; }
    float g() const { return y; }
    float b() const { return z; }
    float a() const { return w; }
    friend float4 operator+(float4 a, float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend float4 operator-(float4 a, float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend float4 operator*(float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    friend float4 operator*(float4 a, float4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    bool operator==(const float4&) const = default;
};

// The weight is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range
// extrapolate.
inline float4 mix(float4 a, float4 b, float t) { return a + (b - a) * t; }
// The argument order makes a NaN come out as 0.
inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Column-major 4 × 4 matrix, columns as the shading language stores them.
struct float4x4 {
    float4 columns[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    float4 operator*(float4 v) const {
        return columns[0] * v.x + columns[1] * v.y + columns[2] * v.z + columns[3] * v.w;
    }
    float4x4 operator*(const float4x4& o) const {
        float4x4 r;
        // The right operand acts first: (m * o) * v equals m * (o * v) up to rounding.
        for (int c = 0; c < 4; ++c) r.columns[c] = (*this) * o.columns[c];
        return r;
    }
    static float4x4 identity() { return {}; }
    // Orthographic projection from a box onto clip space.
    static float4x4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
        // Opposite sides must differ, as their distance is a divisor. With left 0 and right 200, x
        // = 0 maps to -1 and x = 200 to 2 - 1 = 1; z = -nearZ maps to -1 and z = -farZ to 1.
        float4x4 m;
        m.columns[0] = {2 / (right - left), 0, 0, 0};
        m.columns[1] = {0, 2 / (top - bottom), 0, 0};
        m.columns[2] = {0, 0, -2 / (farZ - nearZ), 0};
        m.columns[3] = {-(right + left) / (right - left), -(top + bottom) / (top - bottom),
                        -(farZ + nearZ) / (farZ - nearZ), 1};
        return m;
    }
};

}  // namespace pellix::gpu
