// A small, exact model of the PC that both programs were designed for:
// text video memory with display pages, the BIOS video and keyboard services
// the programs call, the few BIOS data-area bytes they read, the palette
// registers, the CRT controller's underline register and the speaker.
// Pure and deterministic: nothing here touches the host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace pc {

class GraphicsAdapter;

enum class Adapter { Cga, Ega, Vga };

// BIOS data-area offsets (segment 0040h) the programs and the model use.
namespace bda {
inline constexpr std::size_t kVideoMode = 0x49;
inline constexpr std::size_t kColumns = 0x4A;    // 16-bit
inline constexpr std::size_t kPageStart = 0x4E;  // 16-bit
inline constexpr std::size_t kCursorPos = 0x50;  // 8 pages x (column, row)
inline constexpr std::size_t kCursorEnd = 0x60;
inline constexpr std::size_t kCursorStart = 0x61;
inline constexpr std::size_t kActivePage = 0x62;
inline constexpr std::size_t kRowsMinusOne = 0x84;
inline constexpr std::size_t kCharHeight = 0x85;  // 16-bit
inline constexpr std::size_t kEgaInfo = 0x87;
}  // namespace bda

struct CursorPos {
  std::uint8_t column = 0;  // 0-based
  std::uint8_t row = 0;     // 0-based
};

// What the displayed cursor looks like, derived from the scan lines.
enum class CursorLook { Hidden, Underline, Block };

class Machine {
 public:
  static constexpr std::size_t kVideoMemorySize = 0x10000;
  static constexpr int kPages = 8;
  static constexpr std::size_t kKeyBufferWords = 15;

  explicit Machine(Adapter adapter = Adapter::Ega);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Adapter adapter() const { return adapter_; }

  // --- BIOS data area --------------------------------------------------
  std::uint8_t& Bda(std::size_t offset) { return bda_[offset]; }
  std::uint8_t Bda(std::size_t offset) const { return bda_[offset]; }
  std::uint8_t VideoMode() const { return bda_[bda::kVideoMode]; }
  int Columns() const { return bda_[bda::kColumns] | (bda_[bda::kColumns + 1] << 8); }
  int Rows() const { return bda_[bda::kRowsMinusOne] + 1; }
  int CharHeight() const { return bda_[bda::kCharHeight]; }
  std::uint8_t& EgaInfo() { return bda_[bda::kEgaInfo]; }
  std::uint8_t ActivePage() const { return bda_[bda::kActivePage]; }
  bool IsGraphicsMode() const;

  // Byte offset of a display page in text video memory: (columns div 40) x
  // page x K, K being 2048 with 25 rows, 3568 with 43 rows, 4096 otherwise.
  std::size_t PageOffset(int page) const;

  // --- Text video memory (segment B800h, or B000h in mode 7) ----------
  std::uint8_t* VideoMemory() { return vram_.data(); }
  const std::uint8_t* VideoMemory() const { return vram_.data(); }
  // Cell of a page, 0-based; returns character in low byte, attribute high.
  std::uint16_t Cell(int page, int row, int column) const;
  std::uint8_t CharAt(int page, int row, int column) const {
    return static_cast<std::uint8_t>(Cell(page, row, column) & 0xFF);
  }
  std::uint8_t AttrAt(int page, int row, int column) const {
    return static_cast<std::uint8_t>(Cell(page, row, column) >> 8);
  }
  // Counts every change of video memory, palette, page or mode: a presenter
  // compares it with the value it last showed.
  std::uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }

  // --- BIOS video services (interrupt 10h) -----------------------------
  void SetMode(std::uint8_t mode);                                                          // 00h
  void SetCursorShape(std::uint8_t start, std::uint8_t end);                                // 01h
  void SetCursorPos(int page, int row, int column);                                         // 02h, 0-based
  CursorPos GetCursorPos(int page) const;                                                   // 03h
  void SelectActivePage(int page);                                                          // 05h
  void ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right);    // 06h
  void ScrollDown(int lines, std::uint8_t attr, int top, int left, int bottom, int right);  // 07h
  std::uint16_t ReadCharAttr(int page) const;                                               // 08h
  void WriteCharAttr(int page, std::uint8_t ch, std::uint8_t attr, int count);              // 09h
  void Teletype(std::uint8_t ch, std::uint8_t color);                                       // 0Eh, active page
  void SetPaletteRegister(int reg, std::uint8_t value);                                     // 10h/00h
  std::uint8_t PaletteRegister(int reg) const { return palette_[reg & 15]; }
  void LoadRomFont(int height);                 // 11h/11h, 12h, 14h
  int RowsQuery() const { return Rows() - 1; }  // 11h/30h (DL)
  // 1Ah/00h: the active display code, or -1 when the BIOS does not answer.
  int DisplayCombinationCode() const;
  // 12h/BL=10h: true when an EGA (or better) answers.
  bool EgaInformation() const { return adapter_ != Adapter::Cga; }

  // CRT controller registers (index/data ports 3B4h/3B5h or 3D4h/3D5h).
  void WriteCrtc(int index, std::uint8_t value) { crtc_[index & 31] = value; }
  std::uint8_t Crtc(int index) const { return crtc_[index & 31]; }

  // Cursor as it appears on the screen.
  std::uint8_t CursorStart() const { return bda_[bda::kCursorStart]; }
  std::uint8_t CursorEnd() const { return bda_[bda::kCursorEnd]; }
  CursorLook CursorAppearance() const;

  // --- Keyboard (interrupt 16h) ----------------------------------------
  // Puts a BIOS key word (scan code high, character low) into the buffer;
  // false when the buffer is full, as the BIOS drops the key and beeps.
  bool PushKey(std::uint16_t word);
  bool KeyWaiting() const { return !keys_.empty(); }  // 01h
  std::uint16_t ReadKeyWord();                        // 00h; 0 when empty
  std::size_t KeysBuffered() const { return keys_.size(); }

  // --- Speaker -------------------------------------------------------
  void SoundBeep() { ++beeps_; }
  std::uint64_t Beeps() const { return beeps_; }

  // --- Graphics adapter ----------------------------------------------
  // Present once something has attached one (the tutorial does).
  GraphicsAdapter* Graphics() const { return graphics_.get(); }
  void AttachGraphics(std::shared_ptr<GraphicsAdapter> g) { graphics_ = std::move(g); }

 private:
  std::size_t CellOffset(int page, int row, int column) const;
  void ScrollRect(int lines, bool up, std::uint8_t attr, int top, int left, int bottom, int right);

  Adapter adapter_;
  std::array<std::uint8_t, 256> bda_{};
  std::array<std::uint8_t, kVideoMemorySize> vram_{};
  std::array<std::uint8_t, 16> palette_{};
  std::array<std::uint8_t, 32> crtc_{};
  std::deque<std::uint16_t> keys_;
  std::uint64_t generation_ = 0;
  std::uint64_t beeps_ = 0;
  std::shared_ptr<GraphicsAdapter> graphics_;
};

// The EGA palette's 6-bit colour value (rgbRGB) as 8-bit red, green, blue.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb EgaColour(std::uint8_t value);
// Default palette register contents after a mode set.
inline constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace pc
