#include "host/terminal_graphics.h"

#include <algorithm>
#include <string>
#include <vector>

#if defined(OT_HAVE_CHAFA)
#include <chafa.h>
#endif

extern char** environ;

namespace host {

namespace {

#if defined(OT_HAVE_CHAFA)

// The sixel sequences chafa prints with; xterm announces sixel only in its
// device attributes, so its terminal database entry lacks them.
constexpr const char* kBeginSixels = "\x1bP%1;%2;%3q";
constexpr const char* kEndSixels = "\x1b\\";
// Kitty keeps every image it was sent: the previous picture goes first.
constexpr const char* kKittyDeleteAll = "\x1b_Ga=d,d=A\x1b\\";

ChafaTermInfo* DetectTermInfo() { return chafa_term_db_detect(chafa_term_db_get_default(), environ); }

class ChafaEncoder final : public PictureEncoder {
 public:
  ChafaEncoder() : term_info_(DetectTermInfo()) {
    if (!chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
      chafa_term_info_set_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_SIXELS, kBeginSixels, nullptr);
      chafa_term_info_set_seq(term_info_, CHAFA_TERM_SEQ_END_SIXELS, kEndSixels, nullptr);
    }
  }
  ~ChafaEncoder() override {
    Drop();
    chafa_term_info_unref(term_info_);
  }
  ChafaEncoder(const ChafaEncoder&) = delete;
  ChafaEncoder& operator=(const ChafaEncoder&) = delete;

  void Encode(GraphicsOutput output, const std::vector<std::uint8_t>& rgb, const PictureLayout& layout) override {
    image_.clear();
    cells_.clear();
    if (layout.Empty() || rgb.size() < static_cast<std::size_t>(layout.width_px) * layout.height_px * 3) return;
    Prepare(output, layout);
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb.data(), layout.width_px, layout.height_px,
                                 layout.width_px * 3);
    if (output == GraphicsOutput::Symbols) {
      cells_.reserve(static_cast<std::size_t>(layout.columns * layout.rows));
      for (int y = 0; y < layout.rows; ++y) {
        for (int x = 0; x < layout.columns; ++x) {
          EncodedCell c;
          c.symbol = chafa_canvas_get_char_at(canvas_, x, y);
          gint fg = -1, bg = -1;
          chafa_canvas_get_colors_at(canvas_, x, y, &fg, &bg);
          c.fg = fg;
          c.bg = bg;
          cells_.push_back(c);
        }
      }
      return;
    }
    if (output == GraphicsOutput::Kitty) image_ = kKittyDeleteAll;
    GString* printed = chafa_canvas_print(canvas_, term_info_);
    image_.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
  }

  const std::string& Image() const override { return image_; }
  const std::vector<EncodedCell>& Cells() const override { return cells_; }

 private:
  // A canvas is made for one output, size and cell size and kept while
  // they stay the same.
  void Prepare(GraphicsOutput output, const PictureLayout& layout) {
    if (canvas_ != nullptr && output == output_ && layout == layout_) return;
    Drop();
    output_ = output;
    layout_ = layout;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
    // Colours stay as they are: no contrast or saturation tweaks, no
    // dithering; the palette registers already say what they look like.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    switch (output) {
      case GraphicsOutput::Symbols: {
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        // Block elements, box-drawing lines and the blank: one cell wide in
        // the fonts terminals use.
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(
            symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_INVERTED));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
        break;
      }
      case GraphicsOutput::Sixel:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
        break;
      case GraphicsOutput::Kitty:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
        break;
      case GraphicsOutput::Iterm2:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
        break;
    }
    if (output != GraphicsOutput::Symbols) {
      // The cell size the picture was made for, so that chafa takes its
      // pixels as they are.
      chafa_canvas_config_set_cell_geometry(config, layout.cell_width_px, layout.cell_height_px);
    }
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
  }

  void Drop() {
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    canvas_ = nullptr;
  }

  ChafaTermInfo* term_info_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  GraphicsOutput output_ = GraphicsOutput::Symbols;
  PictureLayout layout_;
  std::string image_;
  std::vector<EncodedCell> cells_;
};

#else

// Without chafa: the upper half block, foreground the mean of a cell's upper
// four pixel rows, background the mean of its lower four.
class HalfBlockEncoder final : public PictureEncoder {
 public:
  void Encode(GraphicsOutput, const std::vector<std::uint8_t>& rgb, const PictureLayout& layout) override {
    cells_.clear();
    if (layout.Empty() || rgb.size() < static_cast<std::size_t>(layout.width_px) * layout.height_px * 3) return;
    const int cw = layout.width_px / layout.columns, ch = layout.height_px / layout.rows;
    auto mean = [&](int x0, int y0, int w, int h) {
      long r = 0, g = 0, b = 0;
      for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
          const std::size_t i = (static_cast<std::size_t>(y) * layout.width_px + x) * 3;
          r += rgb[i];
          g += rgb[i + 1];
          b += rgb[i + 2];
        }
      }
      const long n = std::max(1, w * h);
      return static_cast<std::int32_t>(((r / n) << 16) | ((g / n) << 8) | (b / n));
    };
    for (int row = 0; row < layout.rows; ++row) {
      for (int column = 0; column < layout.columns; ++column) {
        const int top = row * ch, upper = ch / 2;
        cells_.push_back(
            {U'\u2580', mean(column * cw, top, cw, upper), mean(column * cw, top + upper, cw, ch - upper)});
      }
    }
  }
  const std::string& Image() const override { return image_; }
  const std::vector<EncodedCell>& Cells() const override { return cells_; }

 private:
  std::string image_;
  std::vector<EncodedCell> cells_;
};

#endif

}  // namespace

GraphicsCapabilities DetectGraphicsFromEnvironment() {
  GraphicsCapabilities caps;
#if defined(OT_HAVE_CHAFA)
  ChafaTermInfo* info = DetectTermInfo();
  caps.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  caps.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  caps.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  chafa_term_info_unref(info);
#endif
  return caps;
}

void SetGraphicsEncoderThreads(int threads) {
#if defined(OT_HAVE_CHAFA)
  chafa_set_n_threads(threads);
#else
  (void)threads;
#endif
}

std::unique_ptr<PictureEncoder> MakePictureEncoder() {
#if defined(OT_HAVE_CHAFA)
  return std::make_unique<ChafaEncoder>();
#else
  return std::make_unique<HalfBlockEncoder>();
#endif
}

std::unique_ptr<GraphicsPresenter> MakeTerminalGraphicsPresenter() {
#if defined(OT_HAVE_CHAFA)
  // One thread: a lesson frame encodes within a 60 Hz frame on one core,
  // and chafa's helper threads made it no faster on this machine.
  chafa_set_n_threads(1);
  return std::make_unique<PagePresenter>(MakePictureEncoder(), DetectGraphicsFromEnvironment());
#else
  // Symbols only: asking the terminal for sixel would be of no use.
  return std::make_unique<PagePresenter>(MakePictureEncoder(), GraphicsCapabilities{}, false);
#endif
}

}  // namespace host
