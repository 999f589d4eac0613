// Build step: turns a Hershey font file (.jhf) into the compiled-in stroke
// table of the graphics adapter's Gothic font, so that the running program
// never reads the font from disk.
//
//   gothic_table_gen INPUT.jhf OUTPUT.cpp
//
// A .jhf file holds one glyph per line for the characters 32 to 127: a
// five-column glyph number, a three-column count of coordinate pairs, then
// the pairs as two characters each, offset by 'R'. The first pair is the
// glyph's left and right side; " R" lifts the pen.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> points;  // pen-up as (-128, -128)
};

bool Fail(const std::string& why) {
  std::cerr << "gothic_table_gen: " << why << "\n";
  return false;
}

bool ParseFile(const std::string& path, std::vector<Glyph>& glyphs) {
  std::ifstream in(path);
  if (!in) return Fail("cannot open " + path + " (package hershey-fonts-data)");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.size() < 10) return Fail(path + ":" + std::to_string(number) + ": line too short");
    int pairs = 0;
    try {
      pairs = std::stoi(line.substr(5, 3));
    } catch (...) {
      return Fail(path + ":" + std::to_string(number) + ": no pair count");
    }
    const std::string data = line.substr(8);
    if (pairs < 1 || data.size() != static_cast<std::size_t>(pairs) * 2)
      return Fail(path + ":" + std::to_string(number) + ": pair count does not match the line");
    Glyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    for (int k = 1; k < pairs; ++k) {
      const char a = data[2 * k], b = data[2 * k + 1];
      if (a == ' ' && b == 'R') {
        g.points.emplace_back(-128, -128);
        continue;
      }
      const int x = a - 'R', y = b - 'R';
      if (x < -100 || x > 100 || y < -100 || y > 100)
        return Fail(path + ":" + std::to_string(number) + ": coordinate out of range");
      g.points.emplace_back(x, y);
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.size() != 96) return Fail(path + ": expected 96 glyphs, found " + std::to_string(glyphs.size()));
  return true;
}

int Extreme(const Glyph& g, bool lowest) {
  int v = lowest ? -1000 : 1000;
  for (auto [x, y] : g.points) {
    if (x == -128) continue;
    v = lowest ? std::max(v, y) : std::min(v, y);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gothic_table_gen INPUT.jhf OUTPUT.cpp\n";
    return 2;
  }
  std::vector<Glyph> glyphs;
  if (!ParseFile(argv[1], glyphs)) return 1;
  const Glyph& h = glyphs['H' - 32];
  const int cap_top = Extreme(h, false);
  const int baseline = Extreme(h, true);
  const int descent = Extreme(glyphs['g' - 32], true);

  std::ostringstream out;
  out << "// Generated at build time by gothic_table_gen from " << argv[1] << ".\n"
      << "// Do not edit.\n//\n"
      << "// The Hershey Fonts were originally created by Dr. A. V. Hershey while\n"
      << "// working at the U. S. National Bureau of Standards. The format of the\n"
      << "// font data in this distribution was originally created by James Hurt,\n"
      << "// Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821.\n"
      << "#include \"pc/graphics_font.h\"\n\nnamespace pc {\nnamespace {\n\n"
      << "constexpr StrokePoint kPoints[] = {\n";
  std::size_t first = 0;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const Glyph& g : glyphs) {
    spans.emplace_back(first, g.points.size());
    out << "   ";
    for (auto [x, y] : g.points) out << " {" << x << ", " << y << "},";
    out << "\n";
    first += g.points.size();
  }
  out << "};\n\nconstexpr StrokeGlyph kGlyphs[] = {\n";
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    out << "    {" << glyphs[i].left << ", " << glyphs[i].right << ", " << spans[i].first << ", " << spans[i].second
        << "},\n";
  out << "};\n\n}  // namespace\n\n"
      << "const StrokeFont& GothicStrokeFont() {\n"
      << "  static constexpr StrokeFont kFont{\"GOTH\", 32, " << glyphs.size() << ", kGlyphs, kPoints, " << cap_top
      << ", " << baseline << ", " << descent << "};\n"
      << "  return kFont;\n}\n\n}  // namespace pc\n";

  const std::string text = out.str();
  std::ofstream file(argv[2], std::ios::binary);
  file << text;
  if (!file) {
    std::cerr << "gothic_table_gen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
