#include "tutor/diagrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/table.h"
#include "tests/tutor/graphics_fixture.h"
#include "tutor/graphics_setup.h"
#include "tutor/pictures.h"

using testing_support::Shot;
using testing_support::TextAt;
using testing_support::TutorGraphicsFixture;
namespace key = pc::key;

namespace {

struct Diagrams : TutorGraphicsFixture {
  // Runs a page with one key and returns what it showed while waiting.
  template <typename F>
  Shot Show(F&& page) {
    host.Keys({key::CharWord(' ')});
    EXPECT_TRUE(RunsToEnd(page));
    EXPECT_EQ(host.shots.size(), 1u);
    Shot s = host.shots.empty() ? Shot{} : host.shots.back();
    host.shots.clear();
    return s;
  }
};

TEST(OrbitPointTable, TellingRowsMatch) {
  const struct {
    int k, x, y;
    std::string Input() const { return "k = " + std::to_string(k); }
  } rows[] = {{0, 28, -26},   {45, 50, 4},     {90, 55, 47},    {120, 36, 80}, {135, 15, 94},
              {180, -83, 79}, {200, -109, 40}, {270, -55, -47}, {360, 28, -26}};
  const tutor::OrbitPoints& t = tutor::OrbitPointTable();
  testing_support::ForEachCase(rows, [&](const auto& r) {
    EXPECT_EQ(t.x[static_cast<std::size_t>(r.k)], r.x);
    EXPECT_EQ(t.y[static_cast<std::size_t>(r.k)], r.y);
  });
}

TEST(AxesPicture, FollowsItsDescription) {
  const tutor::IndexedPicture p = tutor::PaintAxes();
  ASSERT_EQ(p.width, 296);
  ASSERT_EQ(p.height, 175);
  const struct {
    int x, y;
    std::vector<int> colours;
    const char* what;
  } points[] = {
      {0, 0, {7}, "background"},
      {295, 174, {7}, "background"},
      {60, 100, {8}, "equatorial plane"},
      {250, 60, {8}, "equatorial plane"},
      {156, 24, {3, 11, 9, 1}, "top of the Earth"},
      {93, 75, {3, 11, 9, 1}, "the Earth's left edge"},
      {219, 75, {3, 11, 9, 1}, "the Earth's right edge"},
      {156, 106, {3, 11, 9, 1}, "the base's lower edge"},
      {156, 109, {8}, "the plane just below the Earth"},
      {156, 15, {9}, "K axis"},
      {100, 126, {12}, "I axis"},
      {240, 101, {10}, "J axis"},
  };
  // Each point, or one of its neighbours for the thin lines, has one of the
  // colours.
  for (const auto& pt : points) {
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (pt.x + dx >= 0 && pt.y + dy >= 0 && pt.x + dx < p.width && pt.y + dy < p.height)
          found =
              found || std::find(pt.colours.begin(), pt.colours.end(), p.At(pt.x + dx, pt.y + dy)) != pt.colours.end();
    EXPECT_TRUE(found) << pt.what << " at (" << pt.x << ", " << pt.y << ") is colour " << int{p.At(pt.x, pt.y)};
  }
  // The Earth is 128 pixels wide on the row of the base's centre.
  int left = -1, right = -1;
  for (int x = 0; x < p.width; ++x) {
    const int c = p.At(x, 75);
    if (c == 3 || c == 11 || c == 1 || c == 9) {
      if (left < 0) left = x;
      right = x;
    }
  }
  EXPECT_EQ(left, 92);
  EXPECT_EQ(right, 220);
}

TEST_F(Diagrams, CoordinateLessonShowsTheAxesAndItsText) {
  const Shot s = Show([] { tutor::ShowCoordinateSystemLesson(); });
  ASSERT_TRUE(s.graphics);
  EXPECT_EQ(s.visualPage, 1);
  const tutor::IndexedPicture axes = tutor::PaintAxes();
  for (int y = 0; y < axes.height; ++y)
    for (int x = 0; x < axes.width; ++x) ASSERT_EQ(s.At(150 + x, 15 + y), axes.At(x, y)) << x << "," << y;
  // Left/bottom justified: a line at y has its cells on rows y - 7 .. y.
  EXPECT_TRUE(TextAt(s, 16, 213, "The Geocentric Equatorial Coordinate System is a right handed cartesian", 11));
  EXPECT_TRUE(TextAt(s, 16, 303, "    and predict their motion.", 11));
  EXPECT_TRUE(TextAt(s, 200, 338, "Hit Any Key to Continue...", 12));
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_TRUE(testing_support::SnapshotMatches(s, "coordinate_lesson", testing_support::GoldenDir()));
}

TEST_F(Diagrams, SatelliteAndLabelsSitWhereTheJustificationPutsThem) {
  const Shot s = Show([] { tutor::ShowOrbitDiagram(true); });
  // The satellite at (213, 34), a red square.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(s.At(213 + dx, 34 + dy), 4) << dx << "," << dy;
  EXPECT_EQ(s.At(480, 33), 4);
  // The sketch's "r" was written left/top: its cell's top-left is (216, 29).
  EXPECT_TRUE(TextAt(s, 216, 29, "r", 14));
  // The flat drawing's "r" left/bottom: its cell's bottom-left is (474, 48).
  EXPECT_TRUE(TextAt(s, 474, 41, "r", 14));
  // Other labels on both sides of the switch.
  // The sketch's "v" touches the end of its vector on its bottom row.
  EXPECT_TRUE(TextAt(s, 191, 10, "v", 1, false));
  EXPECT_TRUE(TextAt(s, 430, 21, "v", 1));
  EXPECT_TRUE(TextAt(s, 215, 144, "n", 2));
  EXPECT_TRUE(TextAt(s, 520, 100, "h", 13));
  // The r vector of the sketch starts at (195, 51).
  EXPECT_EQ(s.At(195, 51), 14);
  // The flat ellipse is white around the occupied focus, marked magenta.
  EXPECT_EQ(s.At(531, 100), 13);
  EXPECT_EQ(s.At(530, 101), 13);
  EXPECT_EQ(s.At(380, 100), 15);
  EXPECT_EQ(s.At(580, 100), 15);
  EXPECT_TRUE(TextAt(s, 16, 209, "\"r\" is the satellite's position vector.  It is drawn from the focus of", 11));
  EXPECT_TRUE(TextAt(s, 240, 338, "Hit Any Key to Continue...", 12));
  EXPECT_TRUE(testing_support::SnapshotMatches(s, "vectors_diagram", testing_support::GoldenDir()));
}

TEST_F(Diagrams, OrbitTraceJoinsTheFirstTwoHundredPoints) {
  const Shot s = Show([] { tutor::ShowOrbitDiagram(true); });
  const tutor::OrbitPoints& t = tutor::OrbitPointTable();
  auto X = [&](int k) { return 177 + t.x[static_cast<std::size_t>(k)]; };
  auto Y = [&](int k) { return 102 - tutor::Nearest(0.85 * t.y[static_cast<std::size_t>(k)]); };
  // Points before the satellite and away from the vectors are white.
  for (int k : {30, 60, 90, 150, 180, 200}) EXPECT_EQ(s.At(X(k), Y(k)), 15) << "k = " << k;
  // Beyond point 200 nothing is drawn.
  for (int k : {220, 240, 260, 280, 300, 330}) EXPECT_NE(s.At(X(k), Y(k)), 15) << "k = " << k;
}

TEST_F(Diagrams, VectorsAndElementsDifferOnlyByTheAnglesAndTheText) {
  const Shot v = Show([] { tutor::ShowOrbitDiagram(true); });
  const Shot o = Show([] { tutor::ShowOrbitDiagram(false); });
  struct Rect {
    int x1, y1, x2, y2;
    const char* what;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  };
  const Rect extras[] = {
      {118, 118, 212, 145, "Omega arc, its label and arrow"},
      {500, 60, 637, 145, "omega, nu, node and perigee on the flat drawing"},
      {285, 8, 356, 64, "inclination inset"},
  };
  int changed[3] = {0, 0, 0};
  for (int y = 0; y < 203; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (v.At(x, y) == o.At(x, y)) continue;
      bool inside = false;
      for (int i = 0; i < 3; ++i) {
        if (extras[i].Contains(x, y)) {
          inside = true;
          ++changed[i];
        }
      }
      ASSERT_TRUE(inside) << "pixel (" << x << ", " << y << ") differs outside the angles";
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(changed[i], 20) << extras[i].what;
  // "Perigee" on the elements page only.
  EXPECT_TRUE(TextAt(o, 582, 91, "Perigee", 15));
  EXPECT_FALSE(TextAt(v, 582, 91, "Perigee", 15));
  // The lower panel holds each page's own text.
  EXPECT_TRUE(TextAt(o, 48, 209, "There are at least six elements needed to define an orbit and locate", 11));
  EXPECT_TRUE(TextAt(o, 16, 281, "\"\xEA\" - Uppercase Omega is the angle between the I axis and the", 11));
  EXPECT_TRUE(TextAt(o, 16, 329, "\"", 11));
  EXPECT_TRUE(TextAt(o, 32, 329, "\" - Nu is the angle between perigee and the satellite's present position.", 11));
  EXPECT_TRUE(TextAt(o, 240, 338, "Hit Any Key to Continue...", 12));
  // The nu between the quotes of the last line, and the one of the angle.
  for (int d = 0; d < 8; ++d) {
    for (int i = 0; i < 8; ++i) {
      const bool ink = (tutor::NuGlyph[static_cast<std::size_t>(d)] >> i) & 1;
      EXPECT_EQ(o.At(24 + i, 329 + d) == 11, ink) << i << "," << d;
      EXPECT_EQ(o.At(540 + i, 77 + d) == 15, ink) << i << "," << d;
    }
  }
  EXPECT_TRUE(TextAt(o, 164, 135, "\xEA", 10));
  EXPECT_TRUE(TextAt(o, 317, 11, "K", 9));
  EXPECT_TRUE(testing_support::SnapshotMatches(o, "elements_diagram", testing_support::GoldenDir()));
}

TEST_F(Diagrams, AnyKeyEndsEachPage) {
  const std::uint16_t keys[] = {key::kUp,    key::kDown,     key::kLeft,        key::kRight, key::kHome,
                                key::kEnter, key::kEsc,      key::F(1),         key::kPgDn,  key::CharWord('x'),
                                key::kDel,   key::kGreyPlus, key::CharWord('Q')};
  const struct {
    const char* name;
    void (*page)();
  } pages[] = {
      {"coord", [] { tutor::ShowCoordinateSystemLesson(); }},
      {"vectors", [] { tutor::ShowOrbitDiagram(true); }},
      {"elements", [] { tutor::ShowOrbitDiagram(false); }},
  };
  for (const auto& p : pages) {
    for (std::uint16_t k : keys) {
      host.Keys({k});
      EXPECT_TRUE(RunsToEnd(p.page)) << p.name << " key " << std::hex << k;
      EXPECT_EQ(host.KeysLeft(), 0u);
      EXPECT_FALSE(machine.IsGraphicsMode()) << p.name;
      EXPECT_EQ(ui::SavedRowsDepth(), 0u) << p.name;
    }
  }
}

}  // namespace
