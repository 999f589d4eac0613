// The terminal host: the only place that talks to ncursesw.
//
// Output: the active text page is drawn cell by cell through ncurses, which
// keeps the terminal's picture (curscr) and sends only what differs; this
// presenter keeps the last frame it handed over as well, so a highlight move
// costs a few cells and not a walk through ncurses for all 3440.
// Input: the terminal's bytes are read here (poll(2), no busy waiting) and
// decoded by the pure key decoder; ncurses' getch is not used, so this file
// handles SIGWINCH itself (resizeterm) and tells ncurses not to peek at the
// input while it updates the screen (typeahead -1).
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/keydecode.h"
#include "host/terminal.h"
#include "host/terminal_colour.h"
#include "host/terminal_cp437.h"

// Last, as terminfo's capability macros clash with ordinary names.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace host {

namespace {

// The terminal's descriptors; standard input and output unless the options
// name others.
int g_input_fd = STDIN_FILENO;
int g_output_fd = STDOUT_FILENO;

// xterm: NumLock must not override the application keypad (1035 off), and
// Alt must send ESC instead of setting the eighth bit (1036 on). The undo
// sets xterm's defaults again.
constexpr const char* kModesOn = "\x1b[?1035l\x1b[?1036h";
constexpr const char* kModesOff = "\x1b[?1035h\x1b[?1036l";

// --- Process-wide state for the signal handlers -------------------------

volatile sig_atomic_t g_stop_signal = 0;  // SIGTERM, SIGHUP or SIGINT received
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_tstp = 0;
int g_wake_pipe[2] = {-1, -1};
// What a fatal signal writes before the process dies: prepared at start,
// since a signal handler may not build strings.
char g_emergency_reset[512];
std::size_t g_emergency_reset_length = 0;
struct termios g_original_termios;
bool g_have_original_termios = false;

class TerminalHostImpl;
TerminalHostImpl* g_active = nullptr;

void Wake() {
  const int saved = errno;
  if (g_wake_pipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(g_wake_pipe[1], &c, 1);
  }
  errno = saved;
}

void OnStopSignal(int sig) {
  g_stop_signal = sig;
  Wake();
}
void OnWinch(int) {
  g_winch = 1;
  Wake();
}
void OnTstp(int) {
  g_tstp = 1;
  Wake();
}

void OnFatalSignal(int sig) {
  if (g_emergency_reset_length > 0) {
    [[maybe_unused]] const ssize_t n = write(g_output_fd, g_emergency_reset, g_emergency_reset_length);
  }
  if (g_have_original_termios) tcsetattr(g_input_fd, TCSANOW, &g_original_termios);
  // The handler was installed with SA_RESETHAND: the signal now kills.
  raise(sig);
}

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(g_output_fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{g_output_fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing more to say to it
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A terminfo string capability, empty when the terminal has none.
std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// A parameterised capability filled in; empty when it cannot be.
std::string Filled(const std::string& capability, int a, int b = 0) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), a, b);
  return s != nullptr ? s : "";
}

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ProgramName() {
  const char* name = program_invocation_short_name;
  return name != nullptr && *name != '\0' ? name : "this program";
}

void AtExitRestore();
void OnTerminate();
std::terminate_handler g_previous_terminate = nullptr;

class TerminalHostImpl final : public TerminalHost, private GraphicsSurface {
 public:
  explicit TerminalHostImpl(const TerminalOptions& options)
      : program_name_(options.program_name.empty() ? ProgramName() : options.program_name) {
    if (g_active != nullptr) throw std::logic_error("only one terminal host may exist at a time");
    g_input_fd = options.input_fd;
    g_output_fd = options.output_fd;
    if (!isatty(g_input_fd) || !isatty(g_output_fd)) {
      throw std::runtime_error("standard input and output must be a terminal");
    }
    // Code page 437 goes out as UTF-8: the user's character set if it is
    // UTF-8, else the C library's built-in UTF-8 locale. Only the character
    // set: number formats stay those of the C locale.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    g_have_original_termios = tcgetattr(g_input_fd, &g_original_termios) == 0;
    const char* term = options.terminal_type.empty() ? std::getenv("TERM") : options.terminal_type.c_str();
    out_file_ = g_output_fd == STDOUT_FILENO ? stdout : fdopen(dup(g_output_fd), "w");
    in_file_ = g_input_fd == STDIN_FILENO ? stdin : fdopen(dup(g_input_fd), "r");
    if (out_file_ != nullptr && in_file_ != nullptr && term != nullptr && *term != '\0') {
      screen_ = newterm(term, out_file_, in_file_);
    }
    if (screen_ == nullptr) {
      CloseFiles();
      if (term == nullptr || *term == '\0')
        throw std::runtime_error("TERM is not set: it must name the terminal's type");
      throw std::runtime_error(std::string("unknown terminal type \"") + term + "\" (set TERM to the terminal's type)");
    }
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    // Ctrl-S and Ctrl-Q are keys for the program, not flow control.
    struct termios t;
    if (tcgetattr(g_input_fd, &t) == 0) {
      t.c_iflag &= ~static_cast<tcflag_t>(IXON);
      tcsetattr(g_input_fd, TCSANOW, &t);
    }
    def_prog_mode();

    DetectColours();
    BuildGlyphs();
    ss_ = Capability("Ss");
    se_ = Capability("Se");
    smkx_ = Capability("smkx");
    rmkx_ = Capability("rmkx");
    PrepareEmergencyReset();
    SendModes();

    InstallSignals();
    g_active = this;
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit(AtExitRestore);
      g_previous_terminate = std::set_terminate(OnTerminate);
    }
    ReadSize();
  }

  ~TerminalHostImpl() override {
    Shutdown();
    if (screen_ != nullptr) delscreen(screen_);
    CloseFiles();
  }

  void SetGraphicsPresenter(std::unique_ptr<GraphicsPresenter> presenter) override {
    graphics_ = std::move(presenter);
    if (graphics_) graphics_->Invalidate();
  }

  void SetRequiredSize(int columns, int rows) override {
    required_columns_ = columns;
    required_rows_ = rows;
    resize_requested_ = false;
    message_shown_ = false;
  }

  void Present(pc::Machine& machine) override {
    if (shut_down_ || suspended_) return;
    if (g_winch) HandleResize();
    if (TooSmall()) {
      ShowTooSmall();
      return;
    }
    if (message_shown_) {
      message_shown_ = false;
      Invalidate();
    }
    if (machine.IsGraphicsMode()) {
      PresentGraphics(machine);
      return;
    }
    if (showing_graphics_) {
      showing_graphics_ = false;
      Invalidate();
    }
    if (frame_valid_ && machine.Generation() == last_generation_) return;
    DrawText(machine);
    PlaceCursor(machine);
    wnoutrefresh(stdscr);
    doupdate();
    AfterUpdate();
    last_generation_ = machine.Generation();
  }

  void PumpKeys(pc::Machine& machine) override {
    if (shut_down_) throw Interrupted("the terminal was given back", SIGHUP);
    HandleFlags(machine);
    ReadAvailable(0);
    DecodePending();
    Deliver(machine);
  }

  void WaitForKey(pc::Machine& machine) override {
    if (shut_down_) throw Interrupted("the terminal was given back", SIGHUP);
    Present(machine);
    for (;;) {
      Deliver(machine);
      if (machine.KeyWaiting()) return;
      HandleFlags(machine);
      int timeout = -1;
      if (!pending_.empty()) {
        timeout = static_cast<int>(std::max<long long>(0, last_input_ms_ + kEscapeWaitMs - NowMs()));
      }
      ReadAvailable(timeout);
      DecodePending();
    }
  }

  void Bell() override {
    if (!shut_down_ && !suspended_) WriteAll("\a");
  }

  void SuspendForChild() override {
    if (shut_down_ || suspended_) return;
    ReleaseTerminal();
    suspended_ = true;
  }

  void ResumeAfterChild(pc::Machine& machine) override {
    if (shut_down_ || !suspended_) return;
    suspended_ = false;
    TakeTerminalBack();
    // Interrupt and stop keys typed for the child were meant for it.
    if (g_stop_signal == SIGINT) g_stop_signal = 0;
    g_tstp = 0;
    Present(machine);
  }

  void Shutdown() override {
    if (shut_down_) return;
    shut_down_ = true;
    if (!suspended_) ReleaseTerminal();
    RestoreSignals();
    g_emergency_reset_length = 0;
    if (g_active == this) g_active = nullptr;
  }

 private:
  // --- Set-up ----------------------------------------------------------

  void CloseFiles() {
    if (out_file_ != nullptr && out_file_ != stdout) std::fclose(out_file_);
    if (in_file_ != nullptr && in_file_ != stdin) std::fclose(in_file_);
    out_file_ = in_file_ = nullptr;
  }

  void DetectColours() {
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

  // The Unicode glyph of every code page 437 code, checked to take one
  // cell in this locale; an odd one is shown as '?'.
  void BuildGlyphs() {
    for (int c = 0; c < 256; ++c) {
      wchar_t w = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
      if (wcwidth(w) != 1) w = c == 0xFF ? L' ' : L'?';
      glyphs_[static_cast<std::size_t>(c)] = w;
    }
  }

  void PrepareEmergencyReset() {
    std::string s = se_ + kModesOff + rmkx_ + Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
    if (s.size() >= sizeof g_emergency_reset) s.clear();
    std::memcpy(g_emergency_reset, s.data(), s.size());
    g_emergency_reset_length = s.size();
  }

  void SendModes() { WriteAll(smkx_ + kModesOn); }

  void InstallSignals() {
    if (g_wake_pipe[0] < 0) {
      if (pipe(g_wake_pipe) == 0) {
        for (int fd : g_wake_pipe) {
          fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
          fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
      }
    }
    g_stop_signal = 0;
    g_winch = 0;
    g_tstp = 0;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnStopSignal;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &sa, &saved_stop_[i]);
    sa.sa_handler = OnWinch;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &saved_winch_);
    sa.sa_handler = OnTstp;
    sigaction(SIGTSTP, &sa, &saved_tstp_);
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &saved_fatal_[i]);
    signals_installed_ = true;
  }

  void RestoreSignals() {
    if (!signals_installed_) return;
    signals_installed_ = false;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &saved_stop_[i], nullptr);
    sigaction(SIGWINCH, &saved_winch_, nullptr);
    sigaction(SIGTSTP, &saved_tstp_, nullptr);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &saved_fatal_[i], nullptr);
  }

  // --- Giving the terminal away and taking it back ------------------------

  void ReleaseTerminal() {
    WriteAll(se_ + kModesOff + rmkx_);
    curs_set(1);
    cursor_visible_ = -1;
    endwin();
  }

  void TakeTerminalBack() {
    doupdate();  // ncurses restores its terminal modes and the alternate screen
    flushinp();
    pending_.clear();
    queue_.clear();
    clearok(curscr, TRUE);
    SendModes();
    g_winch = 1;  // the size may have changed meanwhile
    HandleResize();
  }

  // Stops the process for the shell's job control (Ctrl-Z) and takes the
  // terminal back when it goes on.
  void StopForShell(pc::Machine& machine) {
    g_tstp = 0;
    ReleaseTerminal();
    struct sigaction dfl {
    }, mine{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &mine);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &mine, nullptr);
    TakeTerminalBack();
    Present(machine);
  }

  // --- Size ------------------------------------------------------------

  void ReadSize() {
    struct winsize ws {};
    if (ioctl(g_output_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      if (ws.ws_row != LINES || ws.ws_col != COLS) resizeterm(ws.ws_row, ws.ws_col);
      cell_width_px_ = ws.ws_xpixel > 0 ? ws.ws_xpixel / ws.ws_col : 0;
      cell_height_px_ = ws.ws_ypixel > 0 ? ws.ws_ypixel / ws.ws_row : 0;
    }
  }

  void HandleResize() {
    g_winch = 0;
    ReadSize();
    message_shown_ = false;
    Invalidate();
  }

  bool TooSmall() const { return COLS < required_columns_ || LINES < required_rows_; }

  void ShowTooSmall() {
    if (!resize_requested_) {
      // Ask the terminal to grow (xterm may allow it; tmux never does).
      resize_requested_ = true;
      WriteAll("\x1b[8;" + std::to_string(std::max(required_rows_, LINES)) + ";" +
               std::to_string(std::max(required_columns_, COLS)) + "t");
    }
    if (message_shown_ && shown_message_lines_ == LINES && shown_message_cols_ == COLS) return;
    const std::string text = program_name_ + " needs a terminal of at least " + std::to_string(required_columns_) +
                             " x " + std::to_string(required_rows_) + " cells; this one is " + std::to_string(COLS) +
                             " x " + std::to_string(LINES) + ". Please enlarge it.";
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    // Word-wrapped to the terminal's width.
    int row = 0;
    std::size_t at = 0;
    const auto width = static_cast<std::size_t>(std::max(COLS, 1));
    while (at < text.size() && row < LINES) {
      std::size_t len = std::min(width, text.size() - at);
      if (at + len < text.size()) {
        const std::size_t space = text.rfind(' ', at + len);
        if (space != std::string::npos && space > at) len = space - at;
      }
      mvwaddnstr(stdscr, row++, 0, text.c_str() + at, static_cast<int>(len));
      at += len;
      while (at < text.size() && text[at] == ' ') ++at;
    }
    SetCursorVisible(false);
    wnoutrefresh(stdscr);
    doupdate();
    message_shown_ = true;
    shown_message_lines_ = LINES;
    shown_message_cols_ = COLS;
  }

  // --- Text output -----------------------------------------------------

  // Everything must be drawn again: after a resize, a hand-over, a mode
  // change or a message.
  void Invalidate() {
    frame_valid_ = false;
    cursor_shape_ = -1;
    clearok(curscr, TRUE);
    if (graphics_) graphics_->Invalidate();
  }

  struct CellLook {
    int pair = 0;
    attr_t attrs = A_NORMAL;
  };

  void BuildAttributeTable(const std::array<std::uint8_t, 16>& palette) {
    // A fresh table may need up to 256 new pairs; start over before the
    // terminal runs out of them.
    if (next_pair_ + 256 > COLOR_PAIRS) {
      pairs_.clear();
      next_pair_ = 1;
    }
    for (int a = 0; a < 256; ++a) {
      const CellColours c = ColoursOf(static_cast<std::uint8_t>(a), palette);
      looks_[static_cast<std::size_t>(a)] = LookOf(c.fg, c.bg);
    }
    table_palette_ = palette;
    table_valid_ = true;
  }

  CellLook LookOf(pc::Rgb fg, pc::Rgb bg) {
    CellLook look;
    if (depth_ == ColourDepth::Mono) {
      if (Luma(bg) > Luma(fg)) look.attrs = A_REVERSE;
      return look;
    }
    const TermColour f = ForegroundFor(fg, depth_);
    const TermColour b = BackgroundFor(bg, depth_);
    if (f.bold) look.attrs = A_BOLD;
    look.pair = PairFor(f.number, b.number);
    return look;
  }

  int PairFor(int fg, int bg) {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fg)) << 32) | static_cast<std::uint32_t>(bg);
    const auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's own colours
    const int pair = next_pair_++;
    init_extended_pair(pair, fg, bg);
    pairs_.emplace(key, pair);
    return pair;
  }

  cchar_t MakeCell(wchar_t glyph, const CellLook& look) const {
    cchar_t cc;
    const wchar_t text[2] = {glyph, L'\0'};
    int pair = look.pair;
    setcchar(&cc, text, look.attrs, 0, &pair);
    return cc;
  }

  void DrawText(const pc::Machine& machine) {
    const int rows = std::min(machine.Rows(), LINES);
    const int cols = std::min(std::min(machine.Columns(), 80), COLS);
    std::array<std::uint8_t, 16> palette;
    for (int r = 0; r < 16; ++r) palette[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
    if (!table_valid_ || palette != table_palette_) {
      BuildAttributeTable(palette);
      frame_valid_ = false;
    }
    if (!frame_valid_ || rows != frame_rows_ || cols != frame_cols_) {
      // The whole terminal, also beyond the machine's screen, is repainted.
      wattrset(stdscr, A_NORMAL);
      wbkgdset(stdscr, ' ');
      werase(stdscr);
      frame_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
      frame_rows_ = rows;
      frame_cols_ = cols;
      frame_valid_ = false;
    }
    // The page is read as the adapter reads it: straight from video memory.
    const std::uint8_t* vram = machine.VideoMemory();
    const std::size_t page_offset = machine.PageOffset(machine.ActivePage());
    const int stride = machine.Columns();
    std::array<std::uint16_t, 80> now;
    std::array<cchar_t, 80> run;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const std::size_t o =
            (page_offset + static_cast<std::size_t>(r * stride + c) * 2) % pc::Machine::kVideoMemorySize;
        now[static_cast<std::size_t>(c)] =
            static_cast<std::uint16_t>(vram[o] | (vram[(o + 1) % pc::Machine::kVideoMemorySize] << 8));
      }
      std::uint16_t* last = &frame_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols)];
      if (frame_valid_ && std::equal(now.begin(), now.begin() + cols, last)) continue;
      int c = 0;
      while (c < cols) {
        if (frame_valid_ && last[c] == now[static_cast<std::size_t>(c)]) {
          ++c;
          continue;
        }
        // A run of changed cells goes to ncurses in one call.
        const int start = c;
        int n = 0;
        while (c < cols && !(frame_valid_ && last[c] == now[static_cast<std::size_t>(c)])) {
          const std::uint16_t v = now[static_cast<std::size_t>(c)];
          last[c] = v;
          run[static_cast<std::size_t>(n++)] = MakeCell(glyphs_[v & 0xFF], looks_[static_cast<std::size_t>(v >> 8)]);
          ++c;
        }
        mvwadd_wchnstr(stdscr, r, start, run.data(), n);
      }
    }
    frame_valid_ = true;
  }

  void SetCursorVisible(bool visible) {
    const int want = visible ? 1 : 0;
    if (cursor_visible_ == want) return;
    curs_set(want);
    cursor_visible_ = want;
    cursor_shape_ = -1;  // some terminals reset the shape with the visibility
  }

  void PlaceCursor(const pc::Machine& machine) {
    const pc::CursorLook look = machine.CursorAppearance();
    const pc::CursorPos pos = machine.GetCursorPos(machine.ActivePage());
    const bool visible = look != pc::CursorLook::Hidden && pos.row < frame_rows_ && pos.column < frame_cols_;
    SetCursorVisible(visible);
    // A hidden cursor need not be moved into place after each update.
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) {
      wmove(stdscr, pos.row, pos.column);
      wanted_shape_ = look == pc::CursorLook::Block ? 2 : 4;  // steady block, steady underline
    }
  }

  void AfterUpdate() {
    if (cursor_visible_ == 1 && wanted_shape_ != cursor_shape_) {
      if (!ss_.empty()) {
        WriteAll(Filled(ss_, wanted_shape_));
      } else {
        curs_set(wanted_shape_ == 2 ? 2 : 1);
      }
      cursor_shape_ = wanted_shape_;
    }
  }

  // --- Graphics --------------------------------------------------------

  void PresentGraphics(pc::Machine& machine) {
    if (!showing_graphics_) {
      showing_graphics_ = true;
      Invalidate();
      wattrset(stdscr, A_NORMAL);
      wbkgdset(stdscr, ' ');
      werase(stdscr);
      frame_valid_ = false;
      // The picture's colours get the pairs; the text screen's are made again.
      pairs_.clear();
      next_pair_ = 1;
      table_valid_ = false;
    }
    SetCursorVisible(false);
    if (graphics_) {
      graphics_->Present(machine, *this);
    } else if (!frame_valid_) {
      mvwaddstr(stdscr, 0, 0, "(graphics screen: not shown in this terminal)");
    }
    frame_valid_ = true;
    wnoutrefresh(stdscr);
    doupdate();
    for (const RawOutput& out : after_update_) {
      WriteAll(Filled(Capability("cup"), out.row, out.column));
      WriteAll(out.bytes);
    }
    if (!after_update_.empty()) {
      // Back to where ncurses believes the cursor is.
      int y = 0, x = 0;
      getyx(curscr, y, x);
      WriteAll(Filled(Capability("cup"), y, x));
    }
    after_update_.clear();
    last_generation_ = machine.Generation();
  }

  int ColumnsCells() const override { return COLS; }
  int RowsCells() const override { return LINES; }
  int CellWidthPx() const override { return cell_width_px_; }
  int CellHeightPx() const override { return cell_height_px_; }
  ColourDepth Depth() const override { return depth_; }

  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) override {
    if (row < 0 || column < 0 || row >= LINES || column >= COLS) return;
    wchar_t w = static_cast<wchar_t>(symbol);
    if (wcwidth(w) != 1) w = L' ';
    const cchar_t cc = MakeCell(w, LookOf(fg, bg));
    mvwadd_wchnstr(stdscr, row, column, &cc, 1);
  }

  void SendAfterUpdate(int row, int column, std::string bytes) override {
    after_update_.push_back({row, column, std::move(bytes)});
  }

  std::string Query(std::string_view request, std::string_view final_bytes, int timeout_ms) override {
    WriteAll(request);
    const long long deadline = NowMs() + timeout_ms;
    for (;;) {
      // An answer is an escape sequence ending in one of final_bytes; the
      // bytes around it stay for the key decoder.
      for (std::size_t at = pending_.find('\x1b'); at != std::string::npos; at = pending_.find('\x1b', at + 1)) {
        if (at + 1 >= pending_.size()) break;
        const char kind = pending_[at + 1];
        if (kind != '[' && kind != 'P' && kind != ']') continue;
        for (std::size_t end = at + 2; end < pending_.size(); ++end) {
          if (final_bytes.find(pending_[end]) != std::string_view::npos) {
            std::string answer = pending_.substr(at, end + 1 - at);
            pending_.erase(at, end + 1 - at);
            return answer;
          }
          if (pending_[end] == '\x1b' && kind == '[') break;
        }
      }
      const long long left = deadline - NowMs();
      if (left <= 0) return {};
      ReadAvailable(static_cast<int>(left));
    }
  }

  // --- Input -----------------------------------------------------------

  // Waits up to timeout_ms (-1: for ever) for input or a signal, then reads
  // what the terminal has.
  void ReadAvailable(int timeout_ms) {
    pollfd fds[2] = {{g_input_fd, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    const int ready = poll(fds, g_wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (ready <= 0) return;  // timed out, or a signal: the caller looks at the flags
    if (g_wake_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(g_wake_pipe[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      const ssize_t n = read(g_input_fd, buf, sizeof buf);
      if (n > 0) {
        pending_.append(buf, static_cast<std::size_t>(n));
        last_input_ms_ = NowMs();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminal_lost_ = true;
      }
    }
  }

  void DecodePending() {
    if (pending_.empty()) return;
    const bool timed_out = NowMs() - last_input_ms_ >= kEscapeWaitMs;
    std::vector<std::uint16_t> words = DecodeKeys(pending_, timed_out);
    // Keys typed while the terminal is too small are not for the program.
    if (TooSmall()) return;
    queue_.insert(queue_.end(), words.begin(), words.end());
  }

  // Keys go into the machine's buffer as far as it has room; the rest wait
  // here, as the terminal holds typed-ahead keys.
  void Deliver(pc::Machine& machine) {
    while (!queue_.empty() && machine.KeysBuffered() < pc::Machine::kKeyBufferWords) {
      machine.PushKey(queue_.front());
      queue_.pop_front();
    }
  }

  void HandleFlags(pc::Machine& machine) {
    if (terminal_lost_) throw Interrupted("the terminal was closed", SIGHUP);
    if (g_stop_signal != 0) {
      const int sig = g_stop_signal;
      g_stop_signal = 0;
      throw Interrupted("stopped by a signal", sig);
    }
    if (g_tstp) StopForShell(machine);
    if (g_winch) {
      HandleResize();
      Present(machine);
    }
  }

  static constexpr int kStopSignals[3] = {SIGTERM, SIGHUP, SIGINT};
  static constexpr int kFatalSignals[6] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

  struct RawOutput {
    int row, column;
    std::string bytes;
  };

  std::string program_name_;
  SCREEN* screen_ = nullptr;
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  ColourDepth depth_ = ColourDepth::Mono;
  std::string ss_, se_, smkx_, rmkx_;
  std::array<wchar_t, 256> glyphs_{};
  struct sigaction saved_stop_[3]{}, saved_winch_{}, saved_tstp_{}, saved_fatal_[6]{};
  bool signals_installed_ = false;

  int required_columns_ = 80, required_rows_ = 25;
  bool resize_requested_ = false;
  bool message_shown_ = false;
  int shown_message_lines_ = 0, shown_message_cols_ = 0;
  int cell_width_px_ = 0, cell_height_px_ = 0;

  // The last frame handed to ncurses: character low, attribute high.
  std::vector<std::uint16_t> frame_;
  int frame_rows_ = 0, frame_cols_ = 0;
  bool frame_valid_ = false;
  std::uint64_t last_generation_ = 0;
  bool showing_graphics_ = false;

  std::array<CellLook, 256> looks_{};
  std::array<std::uint8_t, 16> table_palette_{};
  bool table_valid_ = false;
  std::unordered_map<std::uint64_t, int> pairs_;
  int next_pair_ = 1;

  int cursor_visible_ = -1;  // -1 unknown
  int cursor_shape_ = -1;    // DECSCUSR value sent, -1 unknown
  int wanted_shape_ = 2;

  std::unique_ptr<GraphicsPresenter> graphics_;
  std::vector<RawOutput> after_update_;

  std::string pending_;
  long long last_input_ms_ = 0;
  std::deque<std::uint16_t> queue_;
  bool terminal_lost_ = false;
  bool suspended_ = false;
  bool shut_down_ = false;
};

void AtExitRestore() {
  if (g_active != nullptr) g_active->Shutdown();
}

void OnTerminate() {
  if (g_active != nullptr) g_active->Shutdown();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

std::unique_ptr<TerminalHost> MakeTerminalHost(const TerminalOptions& options) {
  return std::make_unique<TerminalHostImpl>(options);
}

}  // namespace host
