// The SGP4/SDP4 model, in which element sets are published: the mean
// elements of a set give the state at a time from the set's epoch, with the
// Earth's zonal harmonics, atmospheric drag and, for orbits of 225 minutes
// and more, the Sun's and the Moon's attraction and the resonances of
// half-day and one-day orbits with the Earth's rotation. As the model's
// current published revision defines it: WGS-72 constants, the "improved"
// operation mode. States are in TEME, the frame of the true equator and the
// mean equinox of the time of the state.
//
// Units: km, km/s; time in minutes from the epoch, as the model counts it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sim/mechanics.h"
#include "sim/tle.h"

namespace sim {

// The faults the model itself detects, by the numbers the model gives them.
enum class Sgp4Fault {
  None = 0,
  MeanEccentricity = 1,       // the mean eccentricity left 0 <= e < 1 (drag has brought it down)
  MeanMotion = 2,             // the mean motion fell to zero or below
  PerturbedEccentricity = 3,  // the eccentricity with the Sun's and Moon's terms left 0 <= e <= 1
  SemiLatusRectum = 4,        // the orbit's semi-latus rectum became negative
  Decayed = 6,                // the satellite is below the Earth's surface
  // Not the model's: a time so far from the epoch (over 1900 years) that
  // the resonance's steps to it would fill the memory.
  OutOfReach = 100,
};

// A state the model could not give: carries the fault.
class Sgp4Error : public PropagationError {
 public:
  Sgp4Error(Sgp4Fault fault, double minutes);
  Sgp4Fault fault() const { return fault_; }

 private:
  Sgp4Fault fault_;
};

// The text of a fault, for messages.
std::string Sgp4FaultText(Sgp4Fault fault);

// The mean elements as the model takes them.
struct Sgp4Elements {
  double epoch1950 = 0;  // days since 1949-12-31 0h UTC
  double bstar = 0;      // drag term, 1 / Earth radii
  double eccentricity = 0;
  double inclination = 0;  // rad
  double raan = 0;         // rad
  double argPerigee = 0;   // rad
  double meanAnomaly = 0;  // rad
  double meanMotion = 0;   // rad/min, as published (Kozai's mean motion)
};
Sgp4Elements ModelElementsOf(const ElementSet& set);

class Sgp4 {
 public:
  explicit Sgp4(const Sgp4Elements& elements);
  explicit Sgp4(const ElementSet& set);

  // The state at a time, or the fault that stops the model there.
  struct Outcome {
    Sgp4Fault fault = Sgp4Fault::None;
    std::optional<State> teme;  // present exactly when fault is None
  };
  // Copies share the model, which keeps the resonance's steps as it meets
  // them: one model is not for several threads at once.
  Outcome Evaluate(double minutes) const;
  // The state, or Sgp4Error.
  State At(double minutes) const;

  // True for the deep-space branch (a period of 225 minutes or more).
  bool DeepSpace() const;
  const Sgp4Elements& elements() const { return elements_; }

 private:
  struct Model;
  Sgp4Elements elements_;
  std::shared_ptr<const Model> model_;
};

}  // namespace sim
