// The batch mode's output: text and numbers gathered and handed to the sink
// in large pieces. Numbers are written with %.15g, and a zero never as -0.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "sim/batch.h"
#include "sim/vec3.h"

namespace sim {

class BatchWriter {
 public:
  explicit BatchWriter(const BatchSink& sink) : sink_(sink) {}
  ~BatchWriter() { Flush(); }
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  void Text(std::string_view s) {
    buf_ += s;
    if (buf_.size() > 1 << 16) Flush();
  }
  void Number(double v) {
    if (v == 0) v = 0;  // no "-0"
    char tmp[40];
    const int n = std::snprintf(tmp, sizeof tmp, "%.15g", v);
    buf_.append(tmp, static_cast<std::size_t>(n));
  }
  BatchWriter& operator<<(std::string_view s) {
    Text(s);
    return *this;
  }
  BatchWriter& operator<<(double v) {
    Number(v);
    return *this;
  }
  // One figure a line: "name = value", or "name = x y z".
  void Line(std::string_view name, double v) { *this << name << " = " << v << "\n"; }
  void Line(std::string_view name, const Vec3& v) { *this << name << " = " << v.x << " " << v.y << " " << v.z << "\n"; }
  void Flush() {
    if (!buf_.empty()) sink_(buf_);
    buf_.clear();
  }

 private:
  const BatchSink& sink_;
  std::string buf_;
};

}  // namespace sim
