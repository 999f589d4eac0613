// The graphics adapter of the model PC in EGA high resolution: 640 x 350
// pixels, 16 colours, two pages, one drawn on (active) and one shown
// (visual), with the drawing, fill, image and text operations of the BGI
// graphics platform under their platform names. Colours are palette
// indices; what each index looks like comes from the machine's 16 palette
// registers. Pure and deterministic: every pixel can be asserted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/graphics_font.h"
#include "pc/machine.h"

namespace pc {

// GraphResult codes.
enum GraphStatus : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

// InitGraph's driver and mode numbers.
inline constexpr int kDetect = 0;
inline constexpr int kEgaDriver = 3;
inline constexpr int kEgaLoMode = 0;  // 640 x 200, not offered by this adapter
inline constexpr int kEgaHiMode = 1;  // 640 x 350, 16 colours, 2 pages

enum class LineStyle { Solid = 0, Dotted = 1, Center = 2, Dashed = 3, UserBit = 4 };
inline constexpr int kNormWidth = 1;
inline constexpr int kThickWidth = 3;

enum class FillPattern {
  Empty = 0,  // background colour
  Solid,
  Line,
  LtSlash,
  Slash,
  BkSlash,
  LtBkSlash,
  Hatch,
  XHatch,
  Interleave,
  WideDot,
  CloseDot,
  User,  // set by SetFillPattern
};

enum class HorizJust { Left = 0, Centre = 1, Right = 2 };
enum class VertJust { Bottom = 0, Centre = 1, Top = 2 };

enum class FontId { Default = 0, Triplex = 1, Small = 2, SansSerif = 3, Gothic = 4 };
enum class TextDirection { Horizontal = 0, Vertical = 1 };

enum class PutOp { Copy = 0, Xor = 1, Or = 2, And = 3, Not = 4 };

// A graphics driver or stroked font as it is linked into the program and
// registered from memory.
struct BgiDriver {
  std::string_view name;
};
struct BgiFont {
  std::string_view name;
  const StrokeFont* strokes;
};
const BgiDriver& BuiltInEgaVgaDriver();
const BgiFont& BuiltInGothicFont();

// A line of 8 x 8 text as the adapter drew it, kept beside the pixels so
// that a presenter can show it as characters. Screen coordinates.
struct TextRunChar {
  Glyph8x8 glyph{};       // the pixels drawn, bit 7 leftmost
  std::uint8_t code = 0;  // code page 437 code of the character
  char32_t unicode = 0;   // what to show instead of the code; 0: the code
};
struct TextRun {
  int x = 0, top = 0;  // top-left pixel of the first character
  int scale = 1;       // each glyph pixel is scale x scale pixels
  std::uint8_t colour = 0;
  std::vector<TextRunChar> chars;  // one after another, 8 x scale pixels apart
  int Width() const { return static_cast<int>(chars.size()) * 8 * scale; }
  int Height() const { return 8 * scale; }
};

// A rectangle of a page, screen coordinates, inclusive.
struct PageRect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool operator==(const PageRect&) const = default;
};

struct ViewPortSettings {
  int x1, y1, x2, y2;  // screen coordinates, inclusive
  bool clip;
};

class GraphicsAdapter {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;
  static constexpr int kPages = 2;
  static constexpr int kMaxColour = 15;
  static constexpr int kXAspect = 7750;
  static constexpr int kYAspect = 10000;

  explicit GraphicsAdapter(Machine& machine);
  GraphicsAdapter(const GraphicsAdapter&) = delete;
  GraphicsAdapter& operator=(const GraphicsAdapter&) = delete;

  // --- Set-up ----------------------------------------------------------
  // Both return the driver or font number, or a negative GraphStatus.
  int RegisterBGIdriver(const BgiDriver& driver);
  int RegisterBGIfont(const BgiFont& font);
  // Enters EGA high resolution (BIOS mode 10h), both pages cleared, all
  // settings at their defaults. The driver must have been registered: a
  // path names no file here. On failure driver is set to the error too.
  void InitGraph(int& driver, int& mode, std::string_view path);
  // Back to the BIOS mode that was active before InitGraph.
  void CloseGraph();
  // The status of the last operation that failed, then grOk again.
  int GraphResult();
  static std::string GraphErrorMsg(int code);
  bool IsOpen() const { return open_; }

  // --- Pages -----------------------------------------------------------
  void SetActivePage(int page);
  void SetVisualPage(int page);
  int ActivePage() const { return active_; }
  int VisualPage() const { return visual_; }

  // --- Colours ---------------------------------------------------------
  // Background is pixel value 0; SetBkColor makes palette register 0 show
  // the colour of entry `colour` of the default palette.
  void SetBkColor(int colour);
  int GetBkColor() const { return bk_colour_; }
  void SetColor(int colour);
  int GetColor() const { return colour_; }
  int GetMaxX() const { return kWidth - 1; }
  int GetMaxY() const { return kHeight - 1; }
  int GetMaxColor() const { return kMaxColour; }
  void GetAspectRatio(int& xasp, int& yasp) const {
    xasp = kXAspect;
    yasp = kYAspect;
  }

  // --- Viewport --------------------------------------------------------
  // All coordinates below are relative to the viewport's top-left corner;
  // with clip on nothing is drawn outside it, otherwise only the screen's
  // edges clip.
  void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
  ViewPortSettings GetViewSettings() const { return view_; }
  void ClearViewPort();  // the viewport in the background colour
  void ClearDevice();    // the whole active page in the background colour

  // --- Lines and curves ------------------------------------------------
  // pattern is used with LineStyle::UserBit; bit 15 is the first pixel.
  // thickness is kNormWidth or kThickWidth.
  void SetLineStyle(LineStyle style, std::uint16_t pattern, int thickness);
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  void PutPixel(int x, int y, int colour);
  // Plots the set pixels of an 8 x 8 glyph (bit 7 leftmost) with its top-left
  // at (x, top) in a colour, as PutPixel does pixel by pixel, and keeps it as
  // a text run of the character `shown_as`.
  void PutGlyph(int x, int top, const Glyph8x8& glyph, int colour, char32_t shown_as);
  int GetPixel(int x, int y) const;  // from the active page; 0 outside it
  // Elliptical arc counter-clockwise from start to end (degrees, 0 to the
  // right) with the radii in pixels as given.
  void Ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius);
  // Circular arc and circle: the vertical radius is radius x 7750 div 10000.
  void Arc(int x, int y, int start_angle, int end_angle, int radius);
  void Circle(int x, int y, int radius);

  // --- Fills -----------------------------------------------------------
  void SetFillStyle(FillPattern pattern, int colour);
  void SetFillPattern(const std::array<std::uint8_t, 8>& pattern, int colour);
  // Fills the area around (x, y) bounded by pixels of colour `border`.
  void FloodFill(int x, int y, int border);
  // Filled in the fill style, outlined in the current colour.
  void FillEllipse(int x, int y, int x_radius, int y_radius);

  // --- Images ----------------------------------------------------------
  // Image format: width - 1 and height - 1 as 16-bit little-endian words,
  // then for each row four bit planes (plane p holds bit p of the colour)
  // of (width + 7) div 8 bytes, leftmost pixel in bit 7.
  static std::size_t ImageSizeFor(int width, int height);
  std::size_t ImageSize(int x1, int y1, int x2, int y2) const;
  std::vector<std::uint8_t> GetImage(int x1, int y1, int x2, int y2) const;
  void PutImage(int x, int y, std::span<const std::uint8_t> image, PutOp op);
  // Builds an image from width x height palette indices, row by row.
  static std::vector<std::uint8_t> MakeImage(int width, int height, std::span<const std::uint8_t> indices);

  // --- Text ------------------------------------------------------------
  // Text is a string of code page 437 character codes.
  void SetTextJustify(HorizJust horizontal, VertJust vertical);
  // size 1-10; for the stroked font size 4 is the font's own size and
  // size 0 keeps the size set by SetUserCharSize.
  void SetTextStyle(FontId font, TextDirection direction, int size);
  // Scales the stroked font's size 4 by mult_x/div_x and mult_y/div_y.
  void SetUserCharSize(int mult_x, int div_x, int mult_y, int div_y);
  void OutTextXY(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  HorizJust TextHorizJust() const { return h_just_; }
  VertJust TextVertJust() const { return v_just_; }
  FontId TextFont() const { return font_; }

  // --- For presenters and tests ----------------------------------------
  // Changes whenever a page's pixels, the visual page or the background
  // colour change (the palette registers also count in the machine's own
  // generation).
  std::uint64_t Generation() const { return generation_; }
  std::uint64_t PageGeneration(int page) const { return page_generation_[page & 1]; }
  // kWidth x kHeight palette indices, row by row.
  std::span<const std::uint8_t> PagePixels(int page) const { return pages_[page & 1]; }
  // Where a page was drawn on: per pixel row, per band of kBandWidthPx
  // columns (kBands a row), the page generation at whose end a pixel of it
  // last took another value. A band whose value is at most G holds what it
  // held at G.
  static constexpr int kBandWidthPx = 64;
  static constexpr int kBands = 10;
  std::span<const std::uint64_t> DrawnGenerations(int page) const { return drawn_[page & 1]; }
  // The 6-bit EGA colour value that pixel (x, y) of a page shows, through
  // the palette registers; screen coordinates.
  std::uint8_t ShownColourValue(int page, int x, int y) const;
  // The 8 x 8 text runs of a page whose glyph pixels are still as they were
  // drawn, in the order they were drawn; drawing over a glyph (also in the
  // colour of what lies around it) removes its run. Characters that the
  // viewport cut are not kept.
  const std::vector<TextRun>& TextRuns(int page) const;
  // An id for each of those runs, in their order: a run keeps its id while
  // it is kept (also while drawn over and mended), and no other run has it.
  const std::vector<std::uint64_t>& TextRunIds(int page) const;
  // Marks a rectangle of the active page (viewport coordinates, as drawing
  // takes them; cut to the viewport) as fine line work, a map's coasts say,
  // that a presenter showing the page as symbols draws in dots. Clearing
  // the device, or a viewport over any of it, forgets it.
  void DeclareFineArea(int x1, int y1, int x2, int y2);
  const std::vector<PageRect>& FineAreas(int page) const { return fine_[page & 1]; }
  const Machine& machine() const { return machine_; }

 private:
  struct Clip {
    int x1, y1, x2, y2;
  };
  bool Ready();
  void Fail(int status) { result_ = status; }
  void Changed();
  void ResetSettings();
  Clip ClipBox() const;
  std::uint8_t* Page() { return pages_[active_].data(); }
  void Plot(int sx, int sy, int colour, const Clip& clip);
  // Notes a drawing on the active page in row sy, columns sx1..sx2.
  void Drawn(int sx1, int sx2, int sy) {
    std::uint64_t* row = &drawn_[active_][static_cast<std::size_t>(sy * kBands)];
    const std::uint64_t now = page_generation_[active_] + 1;  // the generation Changed() makes
    for (int b = sx1 / kBandWidthPx; b <= sx2 / kBandWidthPx; ++b) row[b] = now;
  }
  void DrawnAll(int page);
  void FillPixel(int sx, int sy, const Clip& clip);
  bool FillBit(int sx, int sy) const;
  void DrawLine(int x1, int y1, int x2, int y2, std::uint16_t pattern, int thickness, int colour, const Clip& clip);
  void DrawSpan(int sx1, int sx2, int sy, const Clip& clip);  // in the fill style
  template <typename Visit>
  static void EllipseQuadrant(int rx, int ry, Visit visit);
  void DrawEllipse(int x, int y, int start_angle, int end_angle, int rx, int ry);
  std::uint16_t LinePattern() const;
  void DrawBitmapText(int left, int top, std::string_view text, const Clip& clip);
  void KeepRun(TextRun run);
  // Forgets the runs and the fine areas in a rectangle of the active page.
  void DropRunsIn(int x1, int y1, int x2, int y2);
  static bool RunIntact(const TextRun& run, const std::vector<std::uint8_t>& page);
  // Whether the pixels of a run were drawn on after generation `since`.
  bool RunDrawnOnSince(int page, const TextRun& run, std::uint64_t since) const;
  void DrawStrokeText(double left, double baseline, std::string_view text, const Clip& clip);
  double StrokeScaleX() const;
  double StrokeScaleY() const;
  double StrokeWidthUnits(std::string_view text) const;

  Machine& machine_;
  std::array<std::vector<std::uint8_t>, kPages> pages_;
  std::array<std::uint64_t, kPages> page_generation_{};
  std::array<std::vector<std::uint64_t>, kPages> drawn_;  // see DrawnGenerations
  std::uint64_t generation_ = 0;

  bool driver_registered_ = false;
  const StrokeFont* gothic_ = nullptr;
  bool open_ = false;
  std::uint8_t mode_before_ = 3;
  int result_ = grOk;

  int active_ = 0;
  int visual_ = 0;
  int colour_ = kMaxColour;
  int bk_colour_ = 0;
  ViewPortSettings view_{0, 0, kWidth - 1, kHeight - 1, true};
  LineStyle line_style_ = LineStyle::Solid;
  std::uint16_t user_line_pattern_ = 0xFFFF;
  int thickness_ = kNormWidth;
  FillPattern fill_pattern_ = FillPattern::Solid;
  int fill_colour_ = kMaxColour;
  std::array<std::uint8_t, 8> user_fill_{};
  HorizJust h_just_ = HorizJust::Left;
  VertJust v_just_ = VertJust::Top;
  FontId font_ = FontId::Default;
  int char_size_ = 1;
  int user_mult_x_ = 1, user_div_x_ = 1, user_mult_y_ = 1, user_div_y_ = 1;
  // Text runs drawn on each page, each with whether it was intact when last
  // looked at (a run is looked at again only where its pixels were drawn
  // on since), and the intact ones as of a generation.
  struct KeptRun {
    TextRun run;
    std::uint64_t id = 0;               // unique to the run kept
    mutable std::uint64_t checked = 0;  // the page generation looked at; 0: not yet
    mutable bool intact = false;
  };
  std::array<std::vector<KeptRun>, kPages> runs_;
  std::array<std::vector<PageRect>, kPages> fine_;   // see FineAreas
  mutable std::array<bool, kPages> runs_changed_{};  // kept or dropped since intact_runs_
  mutable std::array<std::vector<TextRun>, kPages> intact_runs_;
  mutable std::array<std::vector<std::uint64_t>, kPages> intact_ids_;  // the KeptRun id of each
  std::uint64_t last_run_id_ = 0;
  mutable std::array<std::uint64_t, kPages> intact_generation_{~0ull, ~0ull};
  std::vector<std::uint8_t> flood_seen_;
  std::vector<int> flood_stack_;
};

}  // namespace pc
