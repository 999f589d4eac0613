#include "sim/run_screen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "sim/views.h"
#include "ui/exit.h"
#include "ui/graphics_open.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace sim {
namespace {

constexpr double kMinWarp = 1, kMaxWarp = 100000;
constexpr std::size_t kTrackLimit = 6000;

using ui::Graphics;
using ui::OpenGraphics;

// The motion: two-body from a base state, or J2 from the state at which J2
// was switched on.
class Motion {
 public:
  explicit Motion(const State& s) : base_(s) {}
  bool j2() const { return j2_ != nullptr; }
  State At(double t) { return j2_ ? j2_->At(t - baseTime_) : PropagateTwoBody(base_, t - baseTime_); }
  void SetJ2(bool on, double t) {
    base_ = At(t);
    baseTime_ = t;
    j2_ = on ? std::make_unique<J2Propagator>(base_) : nullptr;
  }

 private:
  State base_;
  double baseTime_ = 0;
  std::unique_ptr<J2Propagator> j2_;
};

// The time between track points and impact checks: a 360th of a
// revolution (for an open orbit, of the time to pass the perigee).
double SampleStep(const State& s) {
  const Orbit o = OrbitFromState(s);
  const double p = std::isfinite(o.period) ? o.period : 8 * o.rPerigee / Norm(s.v);
  return std::clamp(p / 360, 1.0, 600.0);
}

bool IsAny(ui::KeyCode key, std::initializer_list<ui::KeyCode> keys) {
  for (ui::KeyCode k : keys)
    if (k == key) return true;
  return false;
}

class Animation {
 public:
  explicit Animation(const OrbitDefinition& def) : motion_(def.s), step_(SampleStep(def.s)) {
    scene_.s = def.s;
    scene_.theta0 = GreenwichSiderealAngle(def.epoch);
    name_ = def.name;
    scene_.name = name_;
    scene_.warp = DefaultWarp(def.s);
    scene_.camera = ChooseCamera(def.s);
    track_.push_back(GroundPointOf(def.s.r, 0, scene_.theta0));
    if (Norm(def.s.r) <= kEarthRadius) Stop(true, false);
  }

  void Draw(pc::GraphicsAdapter& g) {
    scene_.track = track_;
    const int hidden = 1 - g.VisualPage();
    g.SetActivePage(hidden);
    DrawScene(g, scene_);
    g.SetVisualPage(hidden);
  }

  bool Stopped() const { return scene_.impact || scene_.failure; }
  double Warp() const { return scene_.warp; }
  const Scene& scene() const { return scene_; }
  bool Paused() const { return scene_.paused; }

  // False when the key ends the Run screen.
  bool Key(ui::KeyCode key) {
    if (IsAny(key, {ui::kc::kHome, ui::kc::kEsc, ui::CharKey('D'), ui::CharKey('d')})) return false;
    if (IsAny(key, {ui::kc::kGreyPlus, ui::CharKey('+'), ui::CharKey('='), ui::kc::kUp})) {
      scene_.warp = NextWarp(scene_.warp, true);
    } else if (IsAny(key, {ui::kc::kGreyMinus, ui::CharKey('-'), ui::CharKey('_'), ui::kc::kDown})) {
      scene_.warp = NextWarp(scene_.warp, false);
    } else if (IsAny(key, {ui::CharKey(' '), ui::CharKey('P'), ui::CharKey('p')})) {
      scene_.paused = Stopped() || !scene_.paused;
    } else if (IsAny(key, {ui::CharKey('S'), ui::CharKey('s')})) {
      scene_.paused = true;
      Advance(scene_.warp * kFrameMs / 1000.0);
    } else if (IsAny(key, {ui::CharKey('V'), ui::CharKey('v'), ui::kc::kTab})) {
      scene_.view = static_cast<View>((static_cast<int>(scene_.view) + 1) % kViewCount);
    } else if (IsAny(key, {ui::CharKey('J'), ui::CharKey('j')}) && !Stopped()) {
      motion_.SetJ2(!motion_.j2(), scene_.t);
      scene_.j2 = motion_.j2();
    }
    return true;
  }

  // Moves the satellite on by dt seconds, watching for impact.
  void Advance(double dt) {
    if (Stopped()) return;
    const double end = scene_.t + dt;
    double t = scene_.t;
    State last = scene_.s;
    try {
      while (t < end) {
        const double next = std::min(end, t + step_);
        const State s = motion_.At(next);
        // The views describe every state shown by its orbit: far out on an
        // open orbit v comes to lie along r within rounding, and the run ends.
        OrbitFromState(s);
        if (Norm(s.r) <= kEarthRadius) {
          Impact(last, t, next - t);
          return;
        }
        AddTrack(GroundPointOf(s.r, next, scene_.theta0));
        t = next;
        last = s;
      }
    } catch (const std::exception&) {  // PropagationError, GeometryError
      scene_.s = last;
      scene_.t = t;
      Stop(false, true);
      return;
    }
    scene_.s = last;
    scene_.t = t;
  }

 private:
  void Stop(bool impact, bool failure) {
    scene_.impact = impact;
    scene_.failure = failure;
    scene_.paused = true;
  }

  // The surface is reached within span seconds after the state s at time
  // t: bisection (on two-body motion, close enough over one sample) finds
  // where.
  void Impact(const State& s, double t, double span) {
    double lo = 0, hi = span;
    for (int k = 0; k < 40; ++k) {
      const double mid = 0.5 * (lo + hi);
      (Norm(PropagateTwoBody(s, mid).r) > kEarthRadius ? lo : hi) = mid;
    }
    scene_.s = PropagateTwoBody(s, hi);
    scene_.t = t + hi;
    AddTrack(GroundPointOf(scene_.s.r, scene_.t, scene_.theta0));
    Stop(true, false);
  }

  void AddTrack(const GroundPoint& p) {
    if (track_.size() >= kTrackLimit) track_.erase(track_.begin(), track_.begin() + kTrackLimit / 2);
    track_.push_back(p);
  }

  Motion motion_;
  double step_;
  std::string name_;
  Scene scene_;
  std::vector<GroundPoint> track_;
};

}  // namespace

double NextWarp(double warp, bool faster) {
  // The 1-2-5 steps.
  std::vector<double> steps;
  for (double decade = 1; decade <= kMaxWarp; decade *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (m * decade <= kMaxWarp) steps.push_back(m * decade);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (std::abs(steps[k] - warp) < 1e-9 * warp) {
      if (faster) return steps[std::min(k + 1, steps.size() - 1)];
      return steps[k == 0 ? 0 : k - 1];
    }
  }
  return std::clamp(faster ? warp * 2 : warp / 2, kMinWarp, kMaxWarp);
}

double DefaultWarp(const State& s) {
  const Orbit o = OrbitFromState(s);
  const double wanted = std::isfinite(o.period) ? o.period / 40 : 100;
  double best = kMinWarp;
  for (double w = kMinWarp; w <= kMaxWarp; w = NextWarp(w, true)) {
    if (std::abs(std::log(w / wanted)) < std::abs(std::log(best / wanted))) best = w;
    if (w == kMaxWarp) break;
  }
  return best;
}

}  // namespace sim

namespace sim {

void RunOrbit(const OrbitDefinition& def) {
  if (!OpenGraphics()) return;
  pc::GraphicsAdapter& g = Graphics();
  ui::HideCursor();
  Animation run(def);
  while (true) {
    run.Draw(g);
    ui::KeyCode key{};
    if (run.Paused()) {
      key = ui::ReadKey();  // waits without using the CPU
    } else if (ui::Host().WaitForKeyFor(ui::Machine(), kFrameMs)) {
      key = ui::PollKey();
    } else {
      run.Advance(run.Warp() * kFrameMs / 1000.0);
      continue;
    }
    if (key != 0 && !run.Key(key)) break;
  }
  g.SetActivePage(0);
  g.SetVisualPage(0);
  g.CloseGraph();
}

}  // namespace sim
