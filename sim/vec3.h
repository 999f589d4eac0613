// Three-vectors of the geocentric equatorial frame (I, J, K).
#pragma once

#include <cmath>

namespace sim {

// Only += changes its own vector. Division does not check for zero, so whoever normalises a vector
// must know its length is not zero.
struct Vec3 {
  double x = 0, y = 0, z = 0;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  bool operator==(const Vec3&) const = default;
};
inline Vec3 operator*(double s, const Vec3& v) { return v * s; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed, so order matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapped gives its
// negative.
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// hypot avoids overflow in the squares of large components.
inline double Norm(const Vec3& v) { return std::hypot(v.x, v.y, v.z); }

}  // namespace sim
