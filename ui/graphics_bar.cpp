/*
 * Draws the bar's labels in graphics text and runs its selection loop. Each pass draws the
 * selected label and its summary in colour 15, waits for a key, then undoes both before
 * ApplyCommandBarKey may move the selection. The loop ends when that call returns Enter.
 */
#include "ui/graphics_bar.h"

#include "pc/graphics.h"
#include "ui/screen.h"

namespace ui {
namespace {

constexpr int kColumnPx = 8, kRowPx = 14;

pc::GraphicsAdapter& Adapter() { return *Machine().Graphics(); }

}  // namespace

void DrawGraphicsCommandBar(const CommandBar& bar) {
  pc::GraphicsAdapter& g = Adapter();
  g.SetColor(7);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
  for (int i = 0; i < bar.count; ++i) {
    const auto idx = static_cast<std::size_t>(i);
    g.OutTextXY(bar.columns[idx] * kColumnPx, bar.row * kRowPx, bar.labels[idx]);
  }
}

void RunGraphicsCommandBar(const CommandBar& bar, int summaryRow, std::int16_t& selection) {
  if (bar.count <= 0) return;
  // An out-of-range selection starts at the first command, since it indexes the bar's arrays
  // below.
  if (selection < 1 || selection > bar.count) selection = 1;
  pc::GraphicsAdapter& g = Adapter();
  HideCursor();
  KeyCode key{};
  do {
    const auto idx = static_cast<std::size_t>(selection - 1);
    const int x = bar.columns[idx] * kColumnPx, y = bar.row * kRowPx;
    g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Bottom);
    g.SetColor(15);
    g.OutTextXY(320, summaryRow * kRowPx, bar.summaries[idx]);
    g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
    g.OutTextXY(x, y, bar.labels[idx]);
    key = ReadKey();
    g.SetColor(7);
    // Home passes as the letter Q, so it ends the loop only if Q is one of the bar's hotkeys.
    if (key == kc::kHome) key = CharKey('Q');
    g.OutTextXY(x, y, bar.labels[idx]);
    // The summary drawn over in the colour of the panel behind it.
    g.SetColor(1);
    g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Bottom);
    g.OutTextXY(320, summaryRow * kRowPx, bar.summaries[idx]);
    key = ApplyCommandBarKey(bar, key, selection);
  } while (key != kc::kEnter);
}

}  // namespace ui
