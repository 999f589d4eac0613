#include "host/graphics_frame.h"

#include <algorithm>
#include <cstring>

#include "host/graphics_iterm2.h"
#include "host/png.h"

namespace host {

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

// --- The presenter -------------------------------------------------------------

namespace {

constexpr pc::Rgb kBlack{0, 0, 0};

}  // namespace

PagePresenter::PagePresenter(GraphicsCapabilities environment, bool ask_terminal)
    : caps_(environment), ask_terminal_(ask_terminal) {}

void PagePresenter::Invalidate() { invalid_ = true; }

void PagePresenter::DecideOutput(GraphicsSurface& surface) {
  decided_ = true;
  if (ask_terminal_ && WorthAskingForSixel(caps_)) {
    const auto params = ParseDeviceAttributes(surface.Query(kDeviceAttributesRequest, "c", kDeviceAttributesTimeoutMs));
    if (params && AnswerHasSixel(*params)) caps_.sixel = true;
  }
  output_ = ChooseGraphicsOutput(caps_);
}

void PagePresenter::PrepareCellMaps() {
  // A page pixel reaches the cells its extent overlaps.
  auto map = [](int page_px, int cells, std::vector<int>& lo, std::vector<int>& hi) {
    lo.resize(static_cast<std::size_t>(page_px));
    hi.resize(static_cast<std::size_t>(page_px));
    for (int p = 0; p < page_px; ++p) {
      lo[static_cast<std::size_t>(p)] = p * cells / page_px;
      hi[static_cast<std::size_t>(p)] = std::min(cells - 1, ((p + 1) * cells + page_px - 1) / page_px - 1);
    }
  };
  map(kPageWidthPx, layout_.columns, column_lo_, column_hi_);
  map(kPageHeightPx, layout_.rows, row_lo_, row_hi_);
}

void PagePresenter::MarkChangedCells(const std::vector<std::uint8_t>& page, const std::vector<std::uint8_t>& before) {
  const auto columns = static_cast<std::size_t>(layout_.columns);
  for (int y = 0; y < kPageHeightPx; ++y) {
    const std::uint8_t* now = &page[static_cast<std::size_t>(y * kPageWidthPx)];
    const std::uint8_t* was = &before[static_cast<std::size_t>(y * kPageWidthPx)];
    if (std::memcmp(now, was, kPageWidthPx) == 0) continue;
    const int r0 = row_lo_[static_cast<std::size_t>(y)], r1 = row_hi_[static_cast<std::size_t>(y)];
    for (int x = 0; x < kPageWidthPx; ++x) {
      if (now[x] == was[x]) continue;
      const int c0 = column_lo_[static_cast<std::size_t>(x)], c1 = column_hi_[static_cast<std::size_t>(x)];
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
          changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = 1;
    }
  }
}

void PagePresenter::BlankArea(GraphicsSurface& surface, int area_columns, int area_rows) {
  const bool symbols = output_ == GraphicsOutput::Symbols;
  for (int r = 0; r < area_rows; ++r)
    for (int c = 0; c < area_columns; ++c)
      if (!symbols || !layout_.Contains(r, c)) surface.PutCell(r, c, U' ', kBlack, kBlack);
}

void PagePresenter::Present(const pc::Machine& machine, GraphicsSurface& surface) {
  const pc::GraphicsAdapter* graphics = machine.Graphics();
  if (graphics == nullptr) return;
  if (!decided_) DecideOutput(surface);

  const int area_columns = surface.ColumnsCells(), area_rows = surface.RowsCells();
  const CellSizePx cell{surface.CellWidthPx(), surface.CellHeightPx()};
  const PictureLayout layout = FitPicture(output_, area_columns, area_rows, cell);
  if (layout.Empty()) return;
  std::array<std::uint8_t, 16> palette{};
  for (int r = 0; r < 16; ++r) palette[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
  const int visual = graphics->VisualPage();
  const std::uint64_t generation = graphics->PageGeneration(visual);

  const ColourDepth depth = surface.Depth();
  const bool full = invalid_ || !sent_valid_ || !(layout == sent_layout_) || palette != sent_palette_ ||
                    area_columns != sent_columns_ || area_rows != sent_rows_ || depth != sent_depth_;
  if (!full && generation == sent_generation_ && visual == sent_visual_) {
    last_encoded_ = 0;
    return;  // the page the terminal shows
  }
  layout_ = layout;
  if (full) {
    colours_ = PaletteColours(palette);
    if (output_ == GraphicsOutput::Symbols) {
      // Cells in the terminal's colours: registers it shows alike are one.
      cell_colours_ = CellColoursFor(colours_, depth);
      same_ = SameColours(ShownColoursFor(colours_, depth));
    } else {
      cell_colours_ = colours_;
      same_ = SameColours(colours_);
    }
    PrepareCellMaps();
    BlankArea(surface, area_columns, area_rows);
  }
  const auto cells = static_cast<std::size_t>(layout_.columns) * static_cast<std::size_t>(layout_.rows);
  changed_.assign(cells, full ? 1 : 0);
  const auto pixels = graphics->PagePixels(visual);
  page_.assign(pixels.begin(), pixels.end());

  if (output_ == GraphicsOutput::Symbols) {
    PresentSymbols(*graphics, surface, full);
  } else {
    if (!full) MarkChangedCells(page_, sent_);
    PresentImage(surface, full);
  }
  if (last_encoded_ > 0) ++encodings_;
  sent_.swap(page_);
  sent_valid_ = true;
  sent_palette_ = palette;
  sent_layout_ = layout_;
  sent_columns_ = area_columns;
  sent_rows_ = area_rows;
  sent_depth_ = depth;
  sent_generation_ = generation;
  sent_visual_ = visual;
  invalid_ = false;
}

void PagePresenter::PresentSymbols(const pc::GraphicsAdapter& graphics, GraphicsSurface& surface, bool full) {
  const auto& runs = graphics.TextRuns(graphics.VisualPage());
  TextPlacement text = PlaceTextRuns(runs, layout_.columns, layout_.rows);
  EraseGlyphs(page_, runs, text.shown);
  const auto columns = static_cast<std::size_t>(layout_.columns);
  const std::size_t cells = changed_.size();
  if (full) {
    shown_.assign(cells, ShownCell{});
  } else {
    MarkChangedCells(page_, sent_);
    for (std::size_t i = 0; i < cells; ++i)
      if (text.symbol[i] != sent_text_.symbol[i] || text.colour[i] != sent_text_.colour[i]) changed_[i] = 1;
  }
  last_encoded_ = 0;
  const auto width = static_cast<std::size_t>(layout_.width_px);
  for (int r = 0; r < layout_.rows; ++r) {
    int c = 0;
    while (c < layout_.columns) {
      if (!changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) {
        ++c;
        continue;
      }
      // A run of changed cells is scaled at once.
      const int start = c;
      while (c < layout_.columns && changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) ++c;
      scaler_.ScaleKeepingInk(page_.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, same_, layout_.width_px,
                              layout_.height_px, kSymbolSamples, kSymbolSamples, picture_,
                              CellRect{r, r + 1, start, c});
      for (int k = start; k < c; ++k) {
        const std::size_t i = static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(k);
        const std::uint8_t* samples = &picture_[static_cast<std::size_t>(r * kSymbolSamples) * width +
                                                static_cast<std::size_t>(k * kSymbolSamples)];
        SymbolCell cell = ChooseSymbol(samples, layout_.width_px);
        if (text.symbol[i] != 0) {
          // The character on the cell's paper; the line pixels around it
          // give way.
          cell = {text.symbol[i], same_[text.colour[i] & 15], cell.bg};
          std::array<int, 16> count{};
          for (int y = 0; y < kSymbolSamples; ++y)
            for (int x = 0; x < kSymbolSamples; ++x)
              ++count[samples[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] & 15];
          cell.bg = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
        }
        ++last_encoded_;
        const ShownCell look{cell.symbol, cell_colours_[cell.fg], cell_colours_[cell.bg]};
        if (shown_[i] == look) continue;
        surface.PutCell(layout_.row + r, layout_.column + k, look.symbol, look.fg, look.bg);
        shown_[i] = look;
      }
    }
  }
  sent_text_ = std::move(text);
}

void PagePresenter::PresentImage(GraphicsSurface& surface, bool full) {
  const auto columns = static_cast<std::size_t>(layout_.columns);
  const int width = layout_.width_px;
  const int cell_h = layout_.cell_height_px, cell_w = layout_.cell_width_px;
  auto row_changed = [&](int r, int& c0, int& c1) {
    c0 = layout_.columns;
    c1 = 0;
    for (int c = 0; c < layout_.columns; ++c) {
      if (changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) {
        c0 = std::min(c0, c);
        c1 = c + 1;
      }
    }
    return c0 < c1;
  };
  last_encoded_ = 0;
  std::string kitty_prefix = full && output_ == GraphicsOutput::Kitty ? kKittyDeleteAll : "";
  int r = 0;
  while (r < layout_.rows) {
    int c0 = 0, c1 = 0;
    if (!row_changed(r, c0, c1)) {
      ++r;
      continue;
    }
    // A band of consecutive changed rows, with the columns any of them
    // changed in (sixel) or whole rows (kitty, iTerm2).
    const int r0 = r;
    int band_c0 = c0, band_c1 = c1;
    while (r < layout_.rows && row_changed(r, c0, c1)) {
      band_c0 = std::min(band_c0, c0);
      band_c1 = std::max(band_c1, c1);
      ++r;
    }
    if (output_ != GraphicsOutput::Sixel) {
      band_c0 = 0;
      band_c1 = layout_.columns;
    }
    const CellRect band{r0, r, band_c0, band_c1};
    scaler_.ScaleKeepingInk(page_.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, same_, layout_.width_px,
                            layout_.height_px, cell_w, cell_h, picture_, band);
    last_encoded_ += static_cast<std::size_t>(r - r0);
    const std::uint8_t* origin = &picture_[static_cast<std::size_t>(r0 * cell_h) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(band_c0 * cell_w)];
    const int band_w = (band_c1 - band_c0) * cell_w, band_h = (r - r0) * cell_h;
    switch (output_) {
      case GraphicsOutput::Sixel: {
        // In tiles of whole cells no larger than a terminal takes.
        const int tile_columns = std::max(1, kSixelMaxSidePx / cell_w);
        const int tile_rows = std::max(1, kSixelMaxSidePx / cell_h);
        for (int tr = r0; tr < r; tr += tile_rows) {
          for (int tc = band_c0; tc < band_c1; tc += tile_columns) {
            const int tile_h = std::min(tile_rows, r - tr), tile_w = std::min(tile_columns, band_c1 - tc);
            const std::uint8_t* tile =
                &picture_[static_cast<std::size_t>(tr * cell_h) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(tc * cell_w)];
            surface.SendAfterUpdate(layout_.row + tr, layout_.column + tc,
                                    sixel_.Encode(tile, tile_w * cell_w, tile_h * cell_h, width, colours_));
          }
        }
        break;
      }
      case GraphicsOutput::Kitty:
        // One image per cell row, so that a changed row replaces its own.
        for (int k = r0; k < r; ++k) {
          const std::uint8_t* row_origin =
              &picture_[static_cast<std::size_t>(k * cell_h) * static_cast<std::size_t>(width)];
          surface.SendAfterUpdate(
              layout_.row + k, layout_.column,
              kitty_prefix + KittyImage(kKittyFirstImageId + k,
                                        IndexedPngBytes(width, cell_h, row_origin, width, colours_), layout_.columns));
          kitty_prefix.clear();
        }
        break;
      case GraphicsOutput::Iterm2:
        surface.SendAfterUpdate(
            layout_.row + r0, layout_.column,
            Iterm2Image(IndexedPngBytes(band_w, band_h, origin, width, colours_), layout_.columns, r - r0));
        break;
      case GraphicsOutput::Symbols:
        break;
    }
  }
}

}  // namespace host
