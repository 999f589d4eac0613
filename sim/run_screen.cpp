#include "sim/run_screen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "sim/sgp4.h"
#include "sim/sun.h"
#include "sim/views.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/graphics_open.h"
#include "ui/line_editor.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace sim {
namespace {

constexpr double kMinWarp = 1, kMaxWarp = 100000;
constexpr std::size_t kTrackLimit = 6000;

using ui::Graphics;
using ui::OpenGraphics;

void CloseGraphics() {
  pc::GraphicsAdapter& g = Graphics();
  g.SetActivePage(0);
  g.SetVisualPage(0);
  g.CloseGraph();
}

RunClock& Clock() {
  static RunClock clock;
  return clock;
}

double Now() {
  if (Clock()) return Clock()();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The motion: two-body from a base state, or J2 from the state at which J2
// was switched on or the latest burn given, or an element set's SGP4 from
// the run's start (minutes from the set's epoch then).
class Motion {
 public:
  explicit Motion(const State& s) : base_(s) {}
  void FlySet(const ElementSet& set, double startMinutes) {
    sgp4_ = std::make_shared<Sgp4>(set);
    startMinutes_ = startMinutes;
  }
  bool j2() const { return j2_ != nullptr; }
  bool sgp4() const { return sgp4_ != nullptr; }
  State At(double t) {
    if (sgp4_) return sgp4_->At(startMinutes_ + t / 60);
    return j2_ ? j2_->At(t - baseTime_) : PropagateTwoBody(base_, t - baseTime_);
  }
  // The motion from the state s at t on, for looking ahead without
  // disturbing this one: the set's model, or the motion from s.
  std::function<State(double)> Ahead(const State& s, double t) const {
    if (sgp4_) return [model = sgp4_, start = startMinutes_](double u) { return model->At(start + u / 60); };
    if (j2_) {
      // The integrator goes forwards only; a search that looks back (to
      // refine a crossing) goes by two-body motion from the latest state
      // before the time asked, a sample or less away.
      struct Path {
        J2Propagator j2;
        std::map<double, State> passed;
        explicit Path(const State& s) : j2(s) { passed.emplace(0, s); }
      };
      auto path = std::make_shared<Path>(s);
      return [path, t](double u) {
        const double dt = u - t;
        if (dt >= path->passed.rbegin()->first) {
          const State at = path->j2.At(dt);
          path->passed.emplace(dt, at);
          return at;
        }
        auto before = path->passed.upper_bound(dt);
        if (before != path->passed.begin()) --before;
        return PropagateTwoBody(before->second, dt - before->first);
      };
    }
    return [s, t](double u) { return PropagateTwoBody(s, u - t); };
  }
  void SetJ2(bool on, double t) { Restart(At(t), t, on); }
  void Burn(const State& after, double t) { Restart(after, t, j2()); }

 private:
  void Restart(const State& s, double t, bool j2) {
    base_ = s;
    baseTime_ = t;
    j2_ = j2 ? std::make_unique<J2Propagator>(base_) : nullptr;
  }
  State base_;
  double baseTime_ = 0;
  std::unique_ptr<J2Propagator> j2_;
  std::shared_ptr<const Sgp4> sgp4_;
  double startMinutes_ = 0;
};

// The look-ahead for the passes: a day.
constexpr double kPassSearchSeconds = 86400;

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

// The box that asks for a burn, on the text page while graphics is closed:
// three numbers in m/s by the programs' line editor. Nothing when the burn
// is given up (all zero) or refused.
std::optional<DeltaV> AskForBurn() {
  constexpr int kLeft = 14, kTop = 7, kRight = 66, kBottom = 18;
  ui::SetColors(15, 3);
  ui::OpenBox(kLeft, kTop, kRight, kBottom);
  ui::WriteCentred(1, "BURN: A CHANGE OF VELOCITY IN m/s");
  constexpr std::string_view kLabels[] = {"Prograde (along v)", "Normal   (along h = r x v)",
                                          "Radial   (v x h, outward)"};
  for (int k = 0; k < 3; ++k) {
    ui::MoveCursor(5, 3 + k);
    ui::Write(kLabels[k]);
  }
  ui::WriteCentred(7, "Type Each Number, <RETURN> for the Next;");
  ui::WriteCentred(8, "All Zero Burns Nothing");
  std::array<std::string, 3> texts = {"0", "0", "0"};
  const int column = 34;
  for (int k = 0; k < 3; ++k) {
    ui::MoveCursor(column, 3 + k);
    ui::Write(texts[static_cast<std::size_t>(k)]);
  }
  double values[3] = {};
  for (int k = 0; k < 3; ++k) {
    std::string& text = texts[static_cast<std::size_t>(k)];
    ui::ReverseVideo();
    ui::MoveCursor(column, 3 + k);
    ui::Write(std::string(10, ' '));
    ui::MoveCursor(column, 3 + k);
    ui::Write(text);
    ui::EditLine(text, 10, 3 + k, column);
    ui::NormalVideo();
    const auto value = ParseFieldNumber(text);
    if (!value || std::abs(*value) > 1e6) {
      ui::SetFullWindow();
      ui::Beep();
      ui::MessageBox(value ? "A Burn of More Than 1,000 km/s? - No Burn" : "Not a Number - No Burn");
      return std::nullopt;
    }
    values[k] = *value;
  }
  ui::SetFullWindow();
  if (values[0] == 0 && values[1] == 0 && values[2] == 0) return std::nullopt;
  return DeltaV{values[0] / 1000, values[1] / 1000, values[2] / 1000};
}

class Animation {
 public:
  explicit Animation(const OrbitDefinition& def)
      : motion_(def.s), step_(SampleStep(def.s)), planned_(def.burns), start_(def.s) {
    scene_.s = def.s;
    scene_.theta0 = GreenwichSiderealAngle(def.epoch);
    name_ = def.name;
    scene_.name = name_;
    scene_.warp = DefaultWarp(def.s);
    scene_.camera = ChooseCamera(def.s);
    track_.push_back(GroundPointOf(def.s.r, 0, scene_.theta0));
    trail_.push_back(def.s.r);
    scene_.epochUtc = UtcSecondsOf(def.epoch);
    if (def.set) {
      motion_.FlySet(*def.set, (scene_.epochUtc - UtcSecondsOfEpoch1950(def.set->EpochDays1950())) / 60);
      scene_.sgp4 = true;
      scene_.ahead = motion_.Ahead(def.s, 0);
      planned_.clear();
    } else if (def.j2) {
      motion_.SetJ2(true, 0);
      scene_.j2 = true;
    }
    if (def.station) scene_.station = StationView{*def.station, {}, 0, std::nullopt, 0};
    UpdateSky();
    if (Norm(def.s.r) <= kEarthRadius) Stop(true, false);
  }

  void Draw(pc::GraphicsAdapter& g) {
    scene_.track = track_;
    scene_.trail = trail_;
    const int hidden = 1 - g.VisualPage();
    g.SetActivePage(hidden);
    DrawScene(g, scene_);
    g.SetVisualPage(hidden);
  }

  bool Stopped() const { return scene_.impact || scene_.failure; }
  double Warp() const { return scene_.warp; }
  const Scene& scene() const { return scene_; }
  bool Paused() const { return scene_.paused; }
  bool J2() const { return motion_.j2(); }

  enum class Reply { Go, Leave, AskBurn };
  Reply Key(ui::KeyCode key) {
    scene_.note = {};
    if (motion_.sgp4() && IsAny(key, {ui::CharKey('J'), ui::CharKey('j')})) {
      scene_.note = "J2: SGP4 Has Its Own";
      return Reply::Go;
    }
    if (motion_.sgp4() && IsAny(key, {ui::CharKey('B'), ui::CharKey('b')})) {
      scene_.note = "No Burns for a Set";
      return Reply::Go;
    }
    if (IsAny(key, {ui::kc::kHome, ui::kc::kEsc, ui::CharKey('D'), ui::CharKey('d')})) return Reply::Leave;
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
      ForgetPass();
    } else if (IsAny(key, {ui::CharKey('F'), ui::CharKey('f')})) {
      scene_.statusPage = (scene_.statusPage + 1) % kStatusPages;
    } else if (IsAny(key, {ui::CharKey('B'), ui::CharKey('b')}) && !Stopped()) {
      scene_.paused = true;
      return Reply::AskBurn;
    } else if (IsAny(key, {ui::kc::kLeft, ui::CharKey('<'), ui::CharKey(',')})) {
      Turn(-kTurnDeg, 0);
    } else if (IsAny(key, {ui::kc::kRight, ui::CharKey('>'), ui::CharKey('.')})) {
      Turn(kTurnDeg, 0);
    } else if (IsAny(key, {ui::kc::kPgUp, ui::CharKey(']')})) {
      Turn(0, kTurnDeg);
    } else if (IsAny(key, {ui::kc::kPgDn, ui::CharKey('[')})) {
      Turn(0, -kTurnDeg);
    } else if (IsAny(key, {ui::CharKey('C'), ui::CharKey('c')})) {
      scene_.camera = ChooseCamera(start_);
    }
    return Reply::Go;
  }

  // A burn now: the old orbit stays dimmed, the burn's point marked.
  // False when the new orbit could not be computed (nothing changes).
  bool Burn(const DeltaV& dv) {
    if (Stopped()) return false;
    State after;
    try {
      after = ApplyBurn(scene_.s, dv);
    } catch (const GeometryError&) {
      return false;
    }
    if (!Computable(after)) return false;
    scene_.before = scene_.s;
    scene_.burnPoint = scene_.s.r;
    motion_.Burn(after, scene_.t);
    scene_.s = after;
    step_ = SampleStep(after);
    ForgetPass();
    UpdateSky();
    return true;
  }

  // Moves the satellite on by dt seconds, watching for impact and making
  // the planned burns at their times.
  void Advance(double dt) {
    if (Stopped()) return;
    const double end = scene_.t + dt;
    double t = scene_.t;
    State last = scene_.s;
    try {
      while (t < end) {
        double next = std::min(end, t + step_);
        const bool burnNow = nextPlanned_ < planned_.size() && planned_[nextPlanned_].t <= next;
        if (burnNow) next = std::max(t, planned_[nextPlanned_].t);
        const State s = motion_.At(next);
        // The views describe every state shown by its orbit: far out on an
        // open orbit v comes to lie along r within rounding, and the run ends.
        OrbitFromState(s);
        if (Norm(s.r) <= kEarthRadius) {
          Impact(last, t, next - t);
          return;
        }
        AddTrack(s, next, last);
        t = next;
        last = s;
        if (burnNow) {
          scene_.s = s;
          scene_.t = t;
          Burn(planned_[nextPlanned_++].dv);
          last = scene_.s;
        }
      }
    } catch (const Sgp4Error& e) {
      scene_.s = last;
      scene_.t = t;
      scene_.failureText = e.fault() == Sgp4Fault::Decayed ? "SGP4: DECAYED" : "SGP4: MODEL FAULT";
      Stop(false, true);
      UpdateSky();
      return;
    } catch (const std::exception&) {  // PropagationError, GeometryError
      scene_.s = last;
      scene_.t = t;
      Stop(false, true);
      UpdateSky();
      return;
    }
    scene_.s = last;
    scene_.t = t;
    UpdateSky();
  }

 private:
  static constexpr double kTurnDeg = 10;

  void Turn(double azimuth, double elevation) {
    scene_.camera.azimuthDeg = std::fmod(scene_.camera.azimuthDeg + azimuth + 360, 360);
    scene_.camera.elevationDeg = std::clamp(scene_.camera.elevationDeg + elevation, -80.0, 80.0);
  }

  // The Sun on the satellite now, and what the station sees: its look
  // angles and the pass under way or the next within a day, searched
  // again once that pass is over.
  void UpdateSky() {
    const double now = scene_.epochUtc + scene_.t;
    scene_.light = IlluminationOf(scene_.s.r, SunPositionTeme(now));
    if (!scene_.station) return;
    StationView& st = *scene_.station;
    st.look = LookFrom(st.station, scene_.s.r, now);
    st.sunElevation = SunElevation(st.station, now);
    if (Stopped()) {
      st.next.reset();
      return;
    }
    const bool over = st.next ? now > st.next->los : now >= st.searchedUntil - kPassSearchSeconds / 2;
    if (!searched_ || over) {
      searched_ = true;
      st.next.reset();
      st.searchedUntil = now + kPassSearchSeconds;
      const auto ahead = motion_.Ahead(scene_.s, scene_.t);
      const double epoch = scene_.epochUtc;
      PassSearch search;
      search.from = now;
      search.to = st.searchedUntil;
      try {
        const std::vector<Pass> passes =
            FindPasses([&](double utc) { return ahead(utc - epoch).r; }, st.station, search);
        for (const Pass& p : passes) {
          if (p.los > now) {
            st.next = p;
            break;
          }
        }
      } catch (const std::exception&) {  // the motion ends within the day: no pass to tell of
      }
    }
  }
  void ForgetPass() { searched_ = false; }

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
    AddTrack(scene_.s, scene_.t, s);
    Stop(true, false);
  }

  // The ground point, the point in space, and the turn about h made since
  // the previous sample, for the revolution count.
  void AddTrack(const State& s, double t, const State& previous) {
    if (track_.size() >= kTrackLimit) track_.erase(track_.begin(), track_.begin() + kTrackLimit / 2);
    if (trail_.size() >= kTrackLimit) trail_.erase(trail_.begin(), trail_.begin() + kTrackLimit / 2);
    track_.push_back(GroundPointOf(s.r, t, scene_.theta0));
    trail_.push_back(s.r);
    const Vec3 h = Cross(previous.r, previous.v);
    const double hn = Norm(h);
    if (hn > 0)
      scene_.revolutions +=
          std::atan2(Dot(Cross(previous.r, s.r), h) / hn, Dot(previous.r, s.r)) / (2 * std::numbers::pi);
  }

  Motion motion_;
  bool searched_ = false;
  double step_;
  std::vector<sim::Burn> planned_;
  std::size_t nextPlanned_ = 0;
  State start_;
  std::string name_;
  Scene scene_;
  std::vector<GroundPoint> track_;
  std::vector<Vec3> trail_;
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

void SetRunClock(RunClock clock) { Clock() = std::move(clock); }

double Pacer::Take(double now, double warp) {
  const double real = std::clamp(now - last_, 0.0, kMaxFrameSeconds);
  last_ = now;
  return warp * real;
}

void RunOrbit(OrbitDefinition& def) {
  if (!OpenGraphics()) return;
  ui::HideCursor();
  Animation run(def);
  Pacer pacer(Now());
  while (true) {
    const double frameStart = Now();
    if (run.Paused()) {
      pacer.Restart(frameStart);
    } else {
      run.Advance(pacer.Take(frameStart, run.Warp()));
    }
    run.Draw(Graphics());
    ui::KeyCode key{};
    if (run.Paused()) {
      key = ui::ReadKey();  // waits without using the CPU
    } else {
      // The rest of the frame's time, after its drawing.
      const int spent = static_cast<int>((Now() - frameStart) * 1000);
      if (!ui::Host().WaitForKeyFor(ui::Machine(), std::clamp(kFrameMs - spent, 1, kFrameMs))) continue;
      key = ui::PollKey();
    }
    if (key == 0) continue;
    const Animation::Reply reply = run.Key(key);
    if (reply == Animation::Reply::Leave) break;
    if (reply == Animation::Reply::AskBurn) {
      // The line editor works on the text page: graphics closes while it
      // asks, and opens again on the paused run.
      CloseGraphics();
      const std::optional<DeltaV> dv = AskForBurn();
      if (dv && !run.Burn(*dv)) {
        ui::Beep();
        ui::MessageBox("That Burn Leaves No Orbit to Compute - No Burn");
      }
      if (!OpenGraphics()) break;
      ui::HideCursor();
    }
  }
  def.j2 = run.J2();
  CloseGraphics();
}

}  // namespace sim
