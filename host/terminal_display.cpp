#include "host/terminal_display.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <span>
#include <stdexcept>

#include "host/terminal_cp437.h"
#include "host/terminal_size.h"

// Last, as terminfo's capability macros clash with ordinary names.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace host {

namespace {

cchar_t MakeCell(const TextCell& cell) {
  cchar_t cc;
  const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
  int pair = cell.style.pair;
  attr_t attrs = A_NORMAL;
  if (cell.style.bold) attrs |= A_BOLD;
  if (cell.style.reverse) attrs |= A_REVERSE;
  setcchar(&cc, text, attrs, 0, &pair);
  return cc;
}

// The text frame's output into ncurses' standard screen.
class CursesSink final : public TextFrameSink {
 public:
  void DefinePair(int pair, int fg, int bg) override {
    if (pair == 0) {
      assume_default_colors(fg, bg);
    } else {
      init_extended_pair(pair, fg, bg);
    }
  }
  void Erase() override {
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
  }
  void PutRun(int row, int column, std::span<const TextCell> cells) override {
    std::array<cchar_t, 80> run;
    const std::size_t n = std::min(cells.size(), run.size());
    for (std::size_t i = 0; i < n; ++i) run[i] = MakeCell(cells[i]);
    mvwadd_wchnstr(stdscr, row, column, run.data(), static_cast<int>(n));
  }
};

// While it lives, LINES and COLUMNS name the capped size of a window larger
// than the cap; what they were is put back after.
class CappedEnvironment {
 public:
  explicit CappedEnvironment(int fd) {
    struct winsize ws {};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || (ws.ws_col <= kMaxColumns && ws.ws_row <= kMaxRows)) return;
    const auto g = GeometryOf(ws);
    if (!g) return;
    active_ = true;
    Keep("LINES", lines_);
    Keep("COLUMNS", columns_);
    setenv("LINES", std::to_string(g->rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(g->columns).c_str(), 1);
  }
  ~CappedEnvironment() {
    if (!active_) return;
    Put("LINES", lines_);
    Put("COLUMNS", columns_);
  }
  CappedEnvironment(const CappedEnvironment&) = delete;
  CappedEnvironment& operator=(const CappedEnvironment&) = delete;

 private:
  static void Keep(const char* name, std::optional<std::string>& kept) {
    if (const char* v = std::getenv(name)) kept = v;
  }
  static void Put(const char* name, const std::optional<std::string>& kept) {
    if (kept) {
      setenv(name, kept->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  bool active_ = false;
  std::optional<std::string> lines_, columns_;
};

}  // namespace

std::string TerminalDisplay::Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

std::string TerminalDisplay::Filled(const std::string& capability, int a, int b) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), a, b);
  return s != nullptr ? s : "";
}

TerminalDisplay::TerminalDisplay(const std::string& term, int input_fd, int output_fd,
                                 std::function<void(std::string_view)> write)
    : write_(std::move(write)), sink_(std::make_unique<CursesSink>()) {
  // Code page 437 goes out as UTF-8: the user's character set if it is
  // UTF-8, else the C library's built-in UTF-8 locale. Only the character
  // set: number formats stay those of the C locale.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  struct termios original;
  const bool have_original = tcgetattr(input_fd, &original) == 0;
  const char* type = term.empty() ? std::getenv("TERM") : term.c_str();
  term_ = type != nullptr ? type : "";
  out_file_ = output_fd == STDOUT_FILENO ? stdout : fdopen(dup(output_fd), "w");
  in_file_ = input_fd == STDIN_FILENO ? stdin : fdopen(dup(input_fd), "r");
  if (out_file_ != nullptr && in_file_ != nullptr && !term_.empty()) {
    // A huge window would cost ncurses gigabytes at once: it starts at the
    // capped size (its LINES and COLUMNS override the window's), which the
    // host keeps.
    const CappedEnvironment capped(output_fd);
    screen_ = newterm(term_.c_str(), out_file_, in_file_);
  }
  if (screen_ == nullptr) {
    CloseFiles();
    if (term_.empty()) throw std::runtime_error("TERM is not set: it must name the terminal's type");
    throw std::runtime_error("unknown terminal type \"" + term_ + "\" (set TERM to the terminal's type)");
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    // A full-screen program cannot work where the cursor cannot be placed.
    endwin();
    delscreen(screen_);
    if (have_original) tcsetattr(input_fd, TCSANOW, &original);
    screen_ = nullptr;
    CloseFiles();
    throw std::runtime_error("the terminal type \"" + term_ +
                             "\" cannot place the cursor (set TERM to the terminal's type)");
  }
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Ctrl-S and Ctrl-Q are keys for the program, not flow control.
  struct termios t;
  if (tcgetattr(input_fd, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(input_fd, TCSANOW, &t);
  }
  def_prog_mode();

  DetectColours();
  BuildGlyphs();
  text_.emplace(depth_, COLOR_PAIRS, glyphs_);
  ss_ = Capability("Ss");
}

TerminalDisplay::~TerminalDisplay() {
  if (screen_ != nullptr) delscreen(screen_);
  CloseFiles();
}

void TerminalDisplay::CloseFiles() {
  if (out_file_ != nullptr && out_file_ != stdout) std::fclose(out_file_);
  if (in_file_ != nullptr && in_file_ != stdin) std::fclose(in_file_);
  out_file_ = in_file_ = nullptr;
}

void TerminalDisplay::DetectColours() {
  depth_ = ColourDepth::Mono;
  if (!has_colors()) return;
  start_color();
  // Pair 0 is the terminal's own colours: what lies beyond the machine's
  // screen, and the short reset after every update.
  use_default_colors();
  const int rgb = tigetflag("RGB");
  if (COLORS >= 0x1000000 && rgb > 0) {
    depth_ = ColourDepth::Direct;
  } else if (COLORS >= 256) {
    depth_ = ColourDepth::Palette256;
  } else if (COLORS >= 16) {
    depth_ = ColourDepth::Sixteen;
  } else if (COLORS >= 8) {
    depth_ = ColourDepth::Eight;
  }
  if (COLOR_PAIRS < 2) depth_ = ColourDepth::Mono;
}

// The Unicode glyph of every code page 437 code, checked to take one cell
// in this locale; an odd one is shown as '?'.
void TerminalDisplay::BuildGlyphs() {
  for (int c = 0; c < 256; ++c) {
    wchar_t w = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    if (wcwidth(w) != 1) w = c == 0xFF ? L' ' : L'?';
    glyphs_[static_cast<std::size_t>(c)] = static_cast<char32_t>(w);
  }
}

int TerminalDisplay::Columns() const { return COLS; }
int TerminalDisplay::Rows() const { return LINES; }

void TerminalDisplay::Resize(int columns, int rows) {
  if (rows != LINES || columns != COLS) resizeterm(rows, columns);
}

void TerminalDisplay::Invalidate() {
  text_->Invalidate();
  cursor_shape_ = -1;
  clearok(curscr, TRUE);
}

bool TerminalDisplay::DrawText(const pc::Machine& machine) {
  if (text_->Valid() && machine.Generation() == last_generation_) return false;
  text_->Draw(machine, LINES, COLS, *sink_);
  PlaceCursor(machine);
  Update();
  SendCursorShape();
  last_generation_ = machine.Generation();
  return true;
}

void TerminalDisplay::ShowLines(const std::vector<std::string>& lines) {
  sink_->Erase();
  for (std::size_t row = 0; row < lines.size(); ++row) {
    mvwaddnstr(stdscr, static_cast<int>(row), 0, lines[row].c_str(), static_cast<int>(lines[row].size()));
  }
  SetCursorVisible(false);
  Update();
}

void TerminalDisplay::BeginGraphics() {
  Invalidate();
  sink_->Erase();
  // The picture's colours get the pairs; the text screen's are made again.
  text_->ResetPairs();
}

void TerminalDisplay::PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) {
  if (row < 0 || column < 0 || row >= LINES || column >= COLS) return;
  wchar_t w = static_cast<wchar_t>(symbol);
  if (wcwidth(w) != 1) w = L' ';
  const cchar_t cc = MakeCell({static_cast<char32_t>(w), text_->StyleOf(fg, bg, *sink_)});
  mvwadd_wchnstr(stdscr, row, column, &cc, 1);
}

void TerminalDisplay::PutNote(const char* text) { mvwaddstr(stdscr, 0, 0, text); }

void TerminalDisplay::Update() {
  wnoutrefresh(stdscr);
  doupdate();
}

std::string TerminalDisplay::CursorHome() const {
  int y = 0, x = 0;
  getyx(curscr, y, x);
  return Filled(Capability("cup"), y, x);
}

void TerminalDisplay::ClearForLeaving() {
  if (text_->PairZeroDefined()) assume_default_colors(-1, -1);
  wattrset(stdscr, A_NORMAL);
  wbkgdset(stdscr, ' ');
  werase(stdscr);
  leaveok(stdscr, FALSE);
  wmove(stdscr, LINES - 1, 0);
  Update();
}

void TerminalDisplay::Leave() {
  curs_set(1);
  ForgetCursor();
  endwin();
}

std::pair<int, int> TerminalDisplay::Return() {
  ForgetCursor();
  doupdate();
  int y = 0, x = 0;
  getyx(curscr, y, x);
  return {y, x};
}

void TerminalDisplay::DrawAllAnew() {
  flushinp();
  clearok(curscr, TRUE);
}

void TerminalDisplay::ForgetCursor() {
  cursor_visible_ = -1;
  cursor_shape_ = -1;
}

void TerminalDisplay::ResetPairs() { text_->ResetPairs(); }

void TerminalDisplay::SetCursorVisible(bool visible) {
  const int want = visible ? 1 : 0;
  if (cursor_visible_ == want) return;
  curs_set(want);
  cursor_visible_ = want;
  cursor_shape_ = -1;  // some terminals reset the shape with the visibility
}

void TerminalDisplay::PlaceCursor(const pc::Machine& machine) {
  const pc::CursorLook look = machine.CursorAppearance();
  const pc::CursorPos pos = machine.GetCursorPos(machine.ActivePage());
  const bool visible = look != pc::CursorLook::Hidden && pos.row < text_->rows() && pos.column < text_->columns();
  SetCursorVisible(visible);
  // A hidden cursor need not be moved into place after each update.
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible) {
    wmove(stdscr, pos.row, pos.column);
    wanted_shape_ = look == pc::CursorLook::Block ? 2 : 4;  // steady block, steady underline
  }
}

void TerminalDisplay::SendCursorShape() {
  if (cursor_visible_ == 1 && wanted_shape_ != cursor_shape_) {
    if (!ss_.empty()) {
      write_(Filled(ss_, wanted_shape_));
    } else {
      curs_set(wanted_shape_ == 2 ? 2 : 1);
    }
    cursor_shape_ = wanted_shape_;
  }
}

}  // namespace host
