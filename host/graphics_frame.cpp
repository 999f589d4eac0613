#include "host/graphics_frame.h"

#include <algorithm>

#include "pc/graphics.h"

namespace host {

const char* GraphicsOutputName(GraphicsOutput output) {
  switch (output) {
    case GraphicsOutput::Symbols:
      return "symbols";
    case GraphicsOutput::Sixel:
      return "sixel";
    case GraphicsOutput::Kitty:
      return "kitty";
    case GraphicsOutput::Iterm2:
      return "iterm2";
  }
  return "?";
}

bool WorthAskingForSixel(const GraphicsCapabilities& caps) { return !caps.kitty && !caps.iterm2 && !caps.sixel; }

GraphicsOutput ChooseGraphicsOutput(const GraphicsCapabilities& caps) {
  if (caps.kitty) return GraphicsOutput::Kitty;
  if (caps.iterm2) return GraphicsOutput::Iterm2;
  if (caps.sixel) return GraphicsOutput::Sixel;
  return GraphicsOutput::Symbols;
}

PictureLayout FitPicture(GraphicsOutput output, int area_columns, int area_rows, CellSizePx cell) {
  PictureLayout layout;
  if (area_columns <= 0 || area_rows <= 0) return layout;
  const long cw = cell.width_px > 0 ? cell.width_px : 8;
  const long ch = cell.height_px > 0 ? cell.height_px : 16;
  // An image stays off the last row (see the header).
  const int usable_rows = output != GraphicsOutput::Symbols && area_rows > 1 ? area_rows - 1 : area_rows;
  const long area_w = area_columns * cw, area_h = usable_rows * ch;
  int columns = area_columns, rows = usable_rows;
  if (area_w * 3 >= area_h * 4) {
    // Wider than 4:3: the full height, the width rounded to whole cells.
    columns = static_cast<int>(std::clamp((area_h * 8 + 3 * cw) / (6 * cw), 1L, static_cast<long>(area_columns)));
  } else {
    rows = static_cast<int>(std::clamp((area_w * 6 + 4 * ch) / (8 * ch), 1L, static_cast<long>(usable_rows)));
  }
  layout.columns = columns;
  layout.rows = rows;
  layout.column = (area_columns - columns) / 2;
  layout.row = (usable_rows - rows) / 2;
  layout.cell_width_px = static_cast<int>(cw);
  layout.cell_height_px = static_cast<int>(ch);
  if (output == GraphicsOutput::Symbols) {
    layout.width_px = columns * 8;
    layout.height_px = rows * 8;
  } else {
    layout.width_px = static_cast<int>(columns * cw);
    layout.height_px = static_cast<int>(rows * ch);
    if (output == GraphicsOutput::Sixel) layout.height_px -= layout.height_px % 6;
    if (layout.height_px <= 0) return PictureLayout{};
  }
  return layout;
}

std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers) {
  std::array<pc::Rgb, 16> colours{};
  for (std::size_t i = 0; i < 16; ++i) colours[i] = pc::EgaColour(registers[i] & 63);
  return colours;
}

void PageScaler::Prepare(Axis& axis, int from, int to) {
  if (axis.from == from && axis.to == to) return;
  axis.from = from;
  axis.to = to;
  axis.first.assign(static_cast<std::size_t>(to), 0);
  axis.count.assign(static_cast<std::size_t>(to), 0);
  axis.offset.assign(static_cast<std::size_t>(to), 0);
  axis.weight.clear();
  // Output pixel o covers [o * from, (o + 1) * from) and source pixel i
  // covers [i * to, (i + 1) * to), both in units of 1 / (from * to) of the
  // picture: the overlap is source pixel i's weight in output pixel o.
  for (int o = 0; o < to; ++o) {
    const long begin = static_cast<long>(o) * from, end = begin + from;
    const int first = static_cast<int>(begin / to);
    const int last = static_cast<int>((end - 1) / to);
    axis.first[static_cast<std::size_t>(o)] = first;
    axis.count[static_cast<std::size_t>(o)] = last - first + 1;
    axis.offset[static_cast<std::size_t>(o)] = static_cast<int>(axis.weight.size());
    for (int i = first; i <= last; ++i) {
      const long lo = std::max(begin, static_cast<long>(i) * to);
      const long hi = std::min(end, static_cast<long>(i + 1) * to);
      axis.weight.push_back(static_cast<int>(hi - lo));
    }
  }
}

bool PageScaler::SizesFit(int width_px, int height_px, int out_width_px, int out_height_px) {
  // The sums below fit their words for pictures up to 8224 rows and 16
  // million pixels; the page has 350 rows and 224000 pixels.
  return width_px > 0 && height_px > 0 && out_width_px > 0 && out_height_px > 0 && height_px <= 8224 &&
         static_cast<long long>(width_px) * height_px <= 16'000'000;
}

void PageScaler::ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                                 const std::array<pc::Rgb, 16>& colours, int out_width_px, int out_height_px,
                                 int cell_width_px, int cell_height_px, std::vector<std::uint8_t>& rgb) {
  if (!SizesFit(width_px, height_px, out_width_px, out_height_px) || cell_width_px <= 0 || cell_height_px <= 0) {
    rgb.clear();
    return;
  }
  Prepare(x_, width_px, out_width_px);
  Prepare(y_, height_px, out_height_px);
  rgb.resize(static_cast<std::size_t>(out_width_px) * static_cast<std::size_t>(out_height_px) * 3);
  std::array<std::uint8_t, 16> same{};
  for (std::size_t i = 0; i < 16; ++i) {
    std::size_t j = 0;
    while (!(colours[j] == colours[i])) ++j;
    same[i] = static_cast<std::uint8_t>(j);
  }
  // An output pixel's weights add up to width * height; ink needs 1/20.
  const std::uint32_t pixel_weight = static_cast<std::uint32_t>(width_px) * static_cast<std::uint32_t>(height_px);
  const std::uint32_t ink_needs = pixel_weight / 20;
  // The colours one output pixel covers, with their weights (at most one
  // per source pixel it touches).
  struct Covered {
    int count = 0;
    std::array<std::uint8_t, 16> colour{};
    std::array<std::uint32_t, 16> weight{};
  };
  std::vector<Covered> cell(static_cast<std::size_t>(cell_width_px * cell_height_px));
  for (int cell_y = 0; cell_y < out_height_px; cell_y += cell_height_px) {
    for (int cell_x = 0; cell_x < out_width_px; cell_x += cell_width_px) {
      const int rows = std::min(cell_height_px, out_height_px - cell_y);
      const int columns = std::min(cell_width_px, out_width_px - cell_x);
      std::array<std::uint64_t, 16> area{};
      for (int dy = 0; dy < rows; ++dy) {
        const auto oy = static_cast<std::size_t>(cell_y + dy);
        const int* wy = &y_.weight[static_cast<std::size_t>(y_.offset[oy])];
        for (int dx = 0; dx < columns; ++dx) {
          const auto ox = static_cast<std::size_t>(cell_x + dx);
          const int* wx = &x_.weight[static_cast<std::size_t>(x_.offset[ox])];
          Covered& c = cell[static_cast<std::size_t>(dy * cell_width_px + dx)];
          c.count = 0;
          // Most pixels lie inside one colour: no weights needed.
          const std::uint8_t* first = indices + static_cast<std::ptrdiff_t>(y_.first[oy]) * stride_px + x_.first[ox];
          const std::uint8_t only = same[first[0] & 15];
          bool uniform = true;
          for (int ty = 0; ty < y_.count[oy] && uniform; ++ty) {
            const std::uint8_t* src = first + static_cast<std::ptrdiff_t>(ty) * stride_px;
            for (int tx = 0; tx < x_.count[ox]; ++tx) {
              if (same[src[tx] & 15] != only) {
                uniform = false;
                break;
              }
            }
          }
          if (uniform) {
            c.count = 1;
            c.colour[0] = only;
            c.weight[0] = pixel_weight;
            area[only] += pixel_weight;
            continue;
          }
          for (int ty = 0; ty < y_.count[oy]; ++ty) {
            const std::uint8_t* src =
                indices + static_cast<std::ptrdiff_t>(y_.first[oy] + ty) * stride_px + x_.first[ox];
            for (int tx = 0; tx < x_.count[ox]; ++tx) {
              const std::uint8_t colour = same[src[tx] & 15];
              const auto w = static_cast<std::uint32_t>(wy[ty] * wx[tx]);
              area[colour] += w;
              int k = 0;
              while (k < c.count && c.colour[static_cast<std::size_t>(k)] != colour) ++k;
              if (k == c.count) {
                c.colour[static_cast<std::size_t>(k)] = colour;
                c.weight[static_cast<std::size_t>(k)] = 0;
                ++c.count;
              }
              c.weight[static_cast<std::size_t>(k)] += w;
            }
          }
        }
      }
      std::size_t paper = 0;
      for (std::size_t i = 1; i < 16; ++i) {
        if (area[i] > area[paper]) paper = i;
      }
      for (int dy = 0; dy < rows; ++dy) {
        for (int dx = 0; dx < columns; ++dx) {
          const Covered& c = cell[static_cast<std::size_t>(dy * cell_width_px + dx)];
          std::size_t shown = paper;
          std::uint32_t strongest = 0;
          for (int k = 0; k < c.count; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (c.colour[i] != paper && c.weight[i] >= ink_needs && c.weight[i] > strongest) {
              strongest = c.weight[i];
              shown = c.colour[i];
            }
          }
          const pc::Rgb rgb_colour = colours[shown];
          std::uint8_t* out = &rgb[(static_cast<std::size_t>(cell_y + dy) * static_cast<std::size_t>(out_width_px) +
                                    static_cast<std::size_t>(cell_x + dx)) *
                                   3];
          out[0] = rgb_colour.r;
          out[1] = rgb_colour.g;
          out[2] = rgb_colour.b;
        }
      }
    }
  }
}

void PageScaler::Scale(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                       const std::array<pc::Rgb, 16>& colours, int out_width_px, int out_height_px,
                       std::vector<std::uint8_t>& rgb) {
  if (!SizesFit(width_px, height_px, out_width_px, out_height_px)) {
    rgb.clear();
    return;
  }
  Prepare(x_, width_px, out_width_px);
  Prepare(y_, height_px, out_height_px);
  rgb.resize(static_cast<std::size_t>(out_width_px) * static_cast<std::size_t>(out_height_px) * 3);
  row_sum_.resize(static_cast<std::size_t>(width_px));
  // Weights add up to height_px vertically and width_px horizontally, so a
  // channel's sum is at most 255 * width * height: 57 million for a page.
  const std::uint32_t total = static_cast<std::uint32_t>(width_px) * static_cast<std::uint32_t>(height_px);
  // Division by multiplication; the small addition keeps exact quotients
  // from landing just below their integer.
  const double per_total = 1.0 / total;
  auto mean = [&](std::uint32_t sum) {
    return static_cast<std::uint8_t>(static_cast<double>(sum + total / 2) * per_total + 1e-7);
  };
  // The vertical pass adds all three channels at once: each gets 21 bits of
  // a 64-bit word, enough for 255 * height.
  std::array<std::uint64_t, 16> packed{};
  for (std::size_t i = 0; i < 16; ++i) {
    packed[i] = (static_cast<std::uint64_t>(colours[i].r) << 42) | (static_cast<std::uint64_t>(colours[i].g) << 21) |
                colours[i].b;
  }
  constexpr std::uint64_t kLane = (1u << 21) - 1;
  std::uint8_t* out = rgb.data();
  for (int oy = 0; oy < out_height_px; ++oy) {
    const auto oyi = static_cast<std::size_t>(oy);
    const int first_row = y_.first[oyi], rows = y_.count[oyi];
    const int* wy = &y_.weight[static_cast<std::size_t>(y_.offset[oyi])];
    std::fill(row_sum_.begin(), row_sum_.end(), 0u);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(first_row + r) * stride_px;
      const auto w = static_cast<std::uint64_t>(wy[r]);
      std::uint64_t* sum = row_sum_.data();
      for (int x = 0; x < width_px; ++x) sum[x] += w * packed[src[x] & 15];
    }
    for (int ox = 0; ox < out_width_px; ++ox, out += 3) {
      const auto oxi = static_cast<std::size_t>(ox);
      const std::uint64_t* sum = &row_sum_[static_cast<std::size_t>(x_.first[oxi])];
      const int* wx = &x_.weight[static_cast<std::size_t>(x_.offset[oxi])];
      std::uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < x_.count[oxi]; ++k) {
        const auto w = static_cast<std::uint32_t>(wx[k]);
        r += w * static_cast<std::uint32_t>((sum[k] >> 42) & kLane);
        g += w * static_cast<std::uint32_t>((sum[k] >> 21) & kLane);
        b += w * static_cast<std::uint32_t>(sum[k] & kLane);
      }
      out[0] = mean(r);
      out[1] = mean(g);
      out[2] = mean(b);
    }
  }
}

std::optional<std::vector<int>> ParseDeviceAttributes(std::string_view answer) {
  if (answer.size() < 4 || answer.substr(0, 3) != "\x1b[?" || answer.back() != 'c') return std::nullopt;
  std::vector<int> params;
  int value = 0;
  bool digits = false;
  for (const char c : answer.substr(3, answer.size() - 4)) {
    if (c == ';') {
      params.push_back(value);
      value = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits || !params.empty()) params.push_back(value);
  return params;
}

bool AnswerHasSixel(const std::vector<int>& parameters) {
  // The first number is the terminal's class; the features follow it.
  return parameters.size() > 1 && std::find(parameters.begin() + 1, parameters.end(), 4) != parameters.end();
}

namespace {

pc::Rgb Unpack(std::int32_t v) {
  return {static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
          static_cast<std::uint8_t>(v & 0xFF)};
}

int DistanceSquared(pc::Rgb a, pc::Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

std::uint8_t NearestColour(pc::Rgb c, const std::array<pc::Rgb, 16>& colours) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < colours.size(); ++i) {
    if (DistanceSquared(c, colours[i]) < DistanceSquared(c, colours[best])) best = i;
  }
  return static_cast<std::uint8_t>(best);
}

// A foreground this close to the background (about a sixth of a line's
// colour mixed in) shows nothing worth a symbol.
constexpr int kSameColourDistanceSquared = 3 * 20 * 20;

// The palette colour that, mixed with the anchor's colour, comes nearest to
// c: a mixture anchor + t (colour - anchor), 0 <= t <= 1, for every colour
// but the anchor's. Several colours may pass as near (a mixture of black and
// white is one of black and grey too); then the one nearest c (largest t).
// A c that barely differs from the anchor is the anchor.
std::uint8_t MixedWith(pc::Rgb c, std::uint8_t anchor, const std::array<pc::Rgb, 16>& colours) {
  const pc::Rgb a = colours[anchor];
  if (DistanceSquared(c, a) <= kSameColourDistanceSquared) return anchor;
  struct Candidate {
    double distance = -1, t = 0;
  };
  std::array<Candidate, 16> candidates{};
  double nearest = -1;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const pc::Rgb p = colours[i];
    if (p == a) continue;
    const double dx = p.r - a.r, dy = p.g - a.g, dz = p.b - a.b;
    const double fx = c.r - a.r, fy = c.g - a.g, fz = c.b - a.b;
    const double t = std::clamp((fx * dx + fy * dy + fz * dz) / (dx * dx + dy * dy + dz * dz), 0.0, 1.0);
    const double ex = fx - t * dx, ey = fy - t * dy, ez = fz - t * dz;
    candidates[i] = {ex * ex + ey * ey + ez * ez, t};
    if (nearest < 0 || candidates[i].distance < nearest) nearest = candidates[i].distance;
  }
  if (nearest < 0) return anchor;  // every register shows the same colour
  // Within a few units of the nearest (the 8-bit rounding of a mixture).
  const double tolerance = nearest + 12.0;
  int pick = -1;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Candidate& k = candidates[i];
    if (k.distance < 0 || k.distance > tolerance) continue;
    if (pick < 0 || k.t > candidates[static_cast<std::size_t>(pick)].t) pick = static_cast<int>(i);
  }
  return static_cast<std::uint8_t>(pick);
}

}  // namespace

SymbolCell SnapCell(const EncodedCell& cell, const std::array<pc::Rgb, 16>& colours) {
  std::int32_t fg = cell.fg, bg = cell.bg;
  if (bg < 0) bg = fg;
  if (fg < 0) fg = bg;
  SymbolCell out;
  out.symbol = cell.symbol;
  if (bg < 0) {
    out.fg = out.bg = NearestColour({0, 0, 0}, colours);
    return out;
  }
  // The purer of the two colours is taken as it is; the other as a mixture
  // of a palette colour with it.
  const pc::Rgb f = Unpack(fg), b = Unpack(bg);
  const std::uint8_t near_f = NearestColour(f, colours), near_b = NearestColour(b, colours);
  if (DistanceSquared(f, colours[near_f]) <= DistanceSquared(b, colours[near_b])) {
    out.fg = near_f;
    out.bg = MixedWith(b, near_f, colours);
  } else {
    out.bg = near_b;
    out.fg = MixedWith(f, near_b, colours);
  }
  // A cell of one colour is a blank in that colour, whatever the symbol: the
  // same picture then gives the same cells.
  if (out.symbol == U'\u2588') out.bg = out.fg;
  if (colours[out.fg] == colours[out.bg]) {
    out.symbol = U' ';
    out.fg = out.bg;
  }
  return out;
}

PagePresenter::PagePresenter(std::unique_ptr<PictureEncoder> encoder, GraphicsCapabilities environment,
                             bool ask_terminal)
    : encoder_(std::move(encoder)), caps_(environment), ask_terminal_(ask_terminal) {}

void PagePresenter::Invalidate() { invalid_ = true; }

void PagePresenter::DecideOutput(GraphicsSurface& surface) {
  decided_ = true;
  if (ask_terminal_ && WorthAskingForSixel(caps_)) {
    const auto params = ParseDeviceAttributes(surface.Query(kDeviceAttributesRequest, "c", kDeviceAttributesTimeoutMs));
    if (params && AnswerHasSixel(*params)) caps_.sixel = true;
  }
  output_ = ChooseGraphicsOutput(caps_);
}

void PagePresenter::Present(const pc::Machine& machine, GraphicsSurface& surface) {
  const pc::GraphicsAdapter* graphics = machine.Graphics();
  if (graphics == nullptr) return;
  if (!decided_) DecideOutput(surface);

  const int area_columns = surface.ColumnsCells(), area_rows = surface.RowsCells();
  const CellSizePx cell{surface.CellWidthPx(), surface.CellHeightPx()};
  FrameKey key;
  key.visual_page = graphics->VisualPage();
  key.generation = graphics->PageGeneration(key.visual_page);
  for (int r = 0; r < 16; ++r) key.palette[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
  key.layout = FitPicture(output_, area_columns, area_rows, cell);
  key.output = output_;
  if (key.layout.Empty()) return;

  if (tracker_.NeedsEncoding(key)) {
    colours_ = PaletteColours(key.palette);
    const auto pixels = graphics->PagePixels(key.visual_page);
    if (output_ == GraphicsOutput::Symbols) {
      scaler_.ScaleKeepingInk(pixels.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, colours_, key.layout.width_px,
                              key.layout.height_px, key.layout.width_px / key.layout.columns,
                              key.layout.height_px / key.layout.rows, rgb_);
    } else {
      scaler_.Scale(pixels.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, colours_, key.layout.width_px,
                    key.layout.height_px, rgb_);
    }
    encoder_->Encode(output_, rgb_, key.layout);
    if (output_ == GraphicsOutput::Symbols) {
      const auto& encoded = encoder_->Cells();
      cells_.assign(static_cast<std::size_t>(key.layout.columns * key.layout.rows), SymbolCell{});
      for (std::size_t i = 0; i < cells_.size() && i < encoded.size(); ++i) cells_[i] = SnapCell(encoded[i], colours_);
    } else {
      image_pending_ = true;
    }
    tracker_.Encoded(key);
    ++encodings_;
  }
  DrawCells(surface, key.layout, area_columns, area_rows);
  if (output_ != GraphicsOutput::Symbols && (image_pending_ || invalid_)) {
    surface.SendAfterUpdate(key.layout.row, key.layout.column, encoder_->Image());
  }
  image_pending_ = false;
  invalid_ = false;
}

void PagePresenter::DrawCells(GraphicsSurface& surface, const PictureLayout& layout, int area_columns, int area_rows) {
  const bool symbols = output_ == GraphicsOutput::Symbols;
  const bool full = invalid_ || !(layout == shown_layout_) || area_columns != shown_columns_ ||
                    area_rows != shown_rows_ || (symbols && shown_.size() != cells_.size());
  static constexpr pc::Rgb kBlack{0, 0, 0};
  if (full) {
    shown_.assign(symbols ? cells_.size() : 0, ShownCell{U' ', kBlack, kBlack});
    for (int r = 0; r < area_rows; ++r) {
      for (int c = 0; c < area_columns; ++c) {
        if (!symbols || !layout.Contains(r, c)) surface.PutCell(r, c, U' ', kBlack, kBlack);
      }
    }
  }
  if (symbols) {
    // Compared as shown colours: a palette change redraws the cells it touches.
    for (int r = 0; r < layout.rows; ++r) {
      for (int c = 0; c < layout.columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(r * layout.columns + c);
        const SymbolCell& cell = cells_[i];
        const pc::Rgb fg = colours_[cell.fg], bg = colours_[cell.bg];
        ShownCell& shown = shown_[i];
        if (!full && shown.symbol == cell.symbol && shown.fg == fg && shown.bg == bg) continue;
        surface.PutCell(layout.row + r, layout.column + c, cell.symbol, fg, bg);
        shown = {cell.symbol, fg, bg};
      }
    }
  }
  shown_layout_ = layout;
  shown_columns_ = area_columns;
  shown_rows_ = area_rows;
}

}  // namespace host
