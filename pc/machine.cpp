/*
 * Models the PC's text screen, cursor, palette and keyboard buffer in plain arrays and a queue.
 * The BIOS data-area bytes hold the current geometry, active page and cursor positions, and the
 * services read them back on each call, so a program that changes those bytes changes what later
 * calls do. Cell addresses go from PageOffset through CellOffset into video memory. Services that
 * alter the display end by raising the generation count, directly or through a call they make, so
 * that a presenter can notice the change.
 */
#include "pc/machine.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint8_t kLo(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
}  // namespace

Machine::Machine(Adapter adapter) : adapter_(adapter) {
  // The machine boots into 80 x 25 colour text, page 0, cursor lines 6-7
  // in 8-line units with the BIOS's emulation on, grey on black.
  bda_[bda::kEgaInfo] = adapter_ == Adapter::Cga ? 0x00 : 0x60;
  // The information byte must be set before this call, because SetCursorShape, reached from
  // SetMode, tests its bit 0.
  SetMode(3);
}

bool Machine::IsGraphicsMode() const {
  const std::uint8_t m = VideoMode();
  return (m >= 4 && m <= 6) || (m >= 13 && m <= 19);
}

std::size_t Machine::PageOffset(int page) const {
  const int rows = Rows();
  // With 80 columns, page 1 starts at 2 x 2048 = 4096 for 25 rows, but at 2 x 3568 = 7136 for 43
  // rows. Changing the row count therefore moves every page except page 0.
  const std::size_t k = rows == 25 ? 2048 : rows == 43 ? 3568 : 4096;
  return static_cast<std::size_t>(Columns() / 40) * static_cast<std::size_t>(page & 7) * k;
}

std::size_t Machine::CellOffset(int page, int row, int column) const {
  // The remainder keeps a position beyond the last row or page inside the array by wrapping it to
  // the start of video memory.
  return (PageOffset(page) + static_cast<std::size_t>(row * Columns() + column) * 2) % kVideoMemorySize;
}

std::uint16_t Machine::Cell(int page, int row, int column) const {
  const std::size_t o = CellOffset(page, row, column);
  return static_cast<std::uint16_t>(vram_[o] | (vram_[(o + 1) % kVideoMemorySize] << 8));
}

void Machine::SetMode(std::uint8_t mode) {
  // Bit 7 of the mode number asks for video memory to be kept; it is stripped before the mode is
  // stored. Cursors, palette and active page are reset either way.
  const bool keep = (mode & 0x80) != 0;
  mode &= 0x7F;
  bda_[bda::kVideoMode] = mode;
  const int columns = (mode <= 1 || mode == 4 || mode == 5 || mode == 13) ? 40 : 80;
  bda_[bda::kColumns] = kLo(columns);
  bda_[bda::kColumns + 1] = 0;
  int height = 8;
  if (adapter_ == Adapter::Ega) height = 14;
  if (adapter_ == Adapter::Vga) height = 16;
  if (mode == 0x10 || mode == 0x0F) height = 14;
  bda_[bda::kCharHeight] = kLo(height);
  bda_[bda::kCharHeight + 1] = 0;
  bda_[bda::kRowsMinusOne] = 24;
  if (mode == 0x10 || mode == 0x0F) bda_[bda::kRowsMinusOne] = 24;
  for (int p = 0; p < kPages; ++p) {
    bda_[bda::kCursorPos + 2 * p] = 0;
    bda_[bda::kCursorPos + 2 * p + 1] = 0;
  }
  bda_[bda::kActivePage] = 0;
  bda_[bda::kPageStart] = 0;
  bda_[bda::kPageStart + 1] = 0;
  palette_ = kDefaultPalette;
  crtc_[0x14] = static_cast<std::uint8_t>(height - 1);
  // This must follow the storing of the character height, which scales the shape.
  SetCursorShape(6, 7);
  if (!keep) {
    for (std::size_t i = 0; i < kVideoMemorySize; i += 2) {
      vram_[i] = ' ';
      vram_[i + 1] = 0x07;
    }
  }
  Touch();
}

void Machine::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  bda_[bda::kCursorStart] = start;
  bda_[bda::kCursorEnd] = end;
  // The CRT controller gets the shape as given, or scaled from an 8-line
  // cell to the font while the BIOS's cursor-size emulation is on (bit 0 of
  // the EGA information byte clear).
  std::uint8_t s = start;
  std::uint8_t e = end;
  const int height = CharHeight() > 0 ? CharHeight() : 8;
  if ((bda_[bda::kEgaInfo] & 1) == 0 && adapter_ != Adapter::Cga && height > 8 && (start & 0x20) == 0 && start <= 7 &&
      end <= 7) {
    s = static_cast<std::uint8_t>(start * height / 8);
    e = static_cast<std::uint8_t>((end + 1) * height / 8 - 1);
  }
  crtc_[0x0A] = s;
  crtc_[0x0B] = e;
  Touch();
}

void Machine::SetCursorPos(int page, int row, int column) {
  page &= 7;
  bda_[bda::kCursorPos + 2 * page] = kLo(column);
  bda_[bda::kCursorPos + 2 * page + 1] = kLo(row);
  Touch();
}

CursorPos Machine::GetCursorPos(int page) const {
  page &= 7;
  return CursorPos{bda_[bda::kCursorPos + 2 * page], bda_[bda::kCursorPos + 2 * page + 1]};
}

void Machine::SelectActivePage(int page) {
  page &= 7;
  bda_[bda::kActivePage] = kLo(page);
  const std::size_t start = PageOffset(page);
  bda_[bda::kPageStart] = kLo(static_cast<int>(start));
  bda_[bda::kPageStart + 1] = kLo(static_cast<int>(start >> 8));
  Touch();
}

void Machine::ScrollRect(int lines, bool up, std::uint8_t attr, int top, int left, int bottom, int right) {
  const int rows = Rows();
  const int cols = Columns();
  bottom = std::min(bottom, rows - 1);
  right = std::min(right, cols - 1);
  if (top > bottom || left > right || top < 0 || left < 0) return;
  const int height = bottom - top + 1;
  // A count of the full height or more also clears, since no row would survive.
  if (lines <= 0 || lines >= height) lines = height;  // 0 clears the rectangle
  const int page = ActivePage();
  auto put = [&](int r, int c, std::uint16_t v) {
    const std::size_t o = CellOffset(page, r, c);
    vram_[o] = kLo(v);
    vram_[(o + 1) % kVideoMemorySize] = kLo(v >> 8);
  };
  const std::uint16_t blank = static_cast<std::uint16_t>(' ' | (attr << 8));
  // Rows are copied in place, so the order matters: scrolling up runs from the top and scrolling
  // down from the bottom, so that each source row is read before it is overwritten.
  if (up) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) put(r, c, r + lines <= bottom ? Cell(page, r + lines, c) : blank);
  } else {
    for (int r = bottom; r >= top; --r)
      for (int c = left; c <= right; ++c) put(r, c, r - lines >= top ? Cell(page, r - lines, c) : blank);
  }
  Touch();
}

void Machine::ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  ScrollRect(lines, true, attr, top, left, bottom, right);
}

void Machine::ScrollDown(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  ScrollRect(lines, false, attr, top, left, bottom, right);
}

std::uint16_t Machine::ReadCharAttr(int page) const {
  const CursorPos p = GetCursorPos(page);
  return Cell(page, p.row, p.column);
}

void Machine::WriteCharAttr(int page, std::uint8_t ch, std::uint8_t attr, int count) {
  const CursorPos p = GetCursorPos(page);
  const int cols = Columns();
  const int cells = Rows() * cols;
  // Works on a running cell index, so a long count continues on the next row and stops at the end
  // of the page. The cursor stays where it was.
  int index = p.row * cols + p.column;
  for (int i = 0; i < count && index < cells; ++i, ++index) {
    const std::size_t o = CellOffset(page, index / cols, index % cols);
    vram_[o] = ch;
    vram_[(o + 1) % kVideoMemorySize] = attr;
  }
  Touch();
}

void Machine::Teletype(std::uint8_t ch, std::uint8_t color) {
  (void)color;  // in text modes the cell keeps its attribute
  const int page = ActivePage();
  CursorPos p = GetCursorPos(page);
  int row = p.row;
  int column = p.column;
  const int rows = Rows();
  const int cols = Columns();
  auto line_feed = [&] {
    if (row + 1 < rows) {
      ++row;
    } else {
      // The new bottom row takes the attribute of the cell at the cursor. After a wrap the column
      // is already 0, so it comes from the start of the row.
      const std::uint8_t attr = AttrAt(page, row, column);
      ScrollUp(1, attr, 0, 0, rows - 1, cols - 1);
    }
  };
  switch (ch) {
    case 7:
      SoundBeep();
      break;
    case 8:
      if (column > 0) --column;
      break;
    case 10:
      line_feed();
      break;
    case 13:
      column = 0;
      break;
    default: {
      const std::size_t o = CellOffset(page, row, column);
      vram_[o] = ch;
      if (++column >= cols) {
        column = 0;
        line_feed();
      }
      break;
    }
  }
  // Also raises the generation count for the character stored above.
  SetCursorPos(page, row, column);
}

void Machine::SetPaletteRegister(int reg, std::uint8_t value) {
  palette_[reg & 15] = value & 0x3F;
  Touch();
}

void Machine::LoadRomFont(int height) {
  const int scan_lines = adapter_ == Adapter::Vga ? 400 : adapter_ == Adapter::Ega ? 350 : 200;
  bda_[bda::kCharHeight] = kLo(height);
  // An 8-line font gives 350 / 8 = 43 rows on the EGA and 400 / 8 = 50 on the VGA. The height must
  // not be 0.
  bda_[bda::kRowsMinusOne] = kLo(scan_lines / height - 1);
  Touch();
}

int Machine::DisplayCombinationCode() const {
  switch (adapter_) {
    case Adapter::Vga:
      return 8;
    case Adapter::Cga:
      return 2;
    case Adapter::Ega:
      return -1;  // the EGA BIOS does not know this service
  }
  return -1;
}

CursorLook Machine::CursorAppearance() const {
  const std::uint8_t start = crtc_[0x0A];
  const std::uint8_t end = crtc_[0x0B];
  if ((start & 0x20) != 0 || (start & 0x1F) > (end & 0x1F)) return CursorLook::Hidden;
  const int height = CharHeight() > 0 ? CharHeight() : 8;
  // A start line in the upper half of the cell counts as a block: with 14 lines, 0 to 6 are a
  // block and 7 onward an underline.
  return (start & 0x1F) * 2 < height ? CursorLook::Block : CursorLook::Underline;
}

bool Machine::PushKey(std::uint16_t word) {
  if (keys_.size() >= kKeyBufferWords) {
    SoundBeep();
    return false;
  }
  keys_.push_back(word);
  return true;
}

std::uint16_t Machine::ReadKeyWord() {
  if (keys_.empty()) return 0;
  const std::uint16_t w = keys_.front();
  keys_.pop_front();
  return w;
}

Rgb EgaColour(std::uint8_t value) {
  auto level = [&](int primary_bit, int secondary_bit) {
    // The primary bit adds AAh and the secondary 55h. Value 20 has bits 2 and 4 set, giving red
    // AAh, green 55h and blue 0, which is brown.
    return static_cast<std::uint8_t>(((value >> primary_bit) & 1) * 0xAA + ((value >> secondary_bit) & 1) * 0x55);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace pc
