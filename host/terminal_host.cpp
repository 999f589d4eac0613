// The terminal host: the ncursesw glue.
//
// Output: the text frame (text_frame.h) turns the active page into the runs
// of cells that changed and the colour pairs they need; this file hands them
// to ncurses, which keeps the terminal's picture (curscr) and sends only what
// differs. Graphics pages go through the graphics presenter, which draws on
// the surface this host lends it.
// Input: the terminal's bytes are read here (poll(2), no busy waiting) and
// decoded by the pure key decoder into keys and the terminal's answers;
// ncurses' getch is not used, so this file handles SIGWINCH itself
// (resizeterm) and tells ncurses not to peek at the input while it updates
// the screen (typeahead -1). Signals: signals.h.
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
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/job_control.h"
#include "host/keydecode.h"
#include "host/signals.h"
#include "host/terminal.h"
#include "host/terminal_colour.h"
#include "host/terminal_cp437.h"
#include "host/terminal_output.h"
#include "host/text_frame.h"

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
// What a program (a child, or a crash) may leave the terminal in, undone:
// an open string ended (ST), mouse reporting, bracketed paste and focus
// events off, autowrap on, the cursor shown, plain colours, G0 ASCII and
// shifted in; then origin mode off and the whole screen the scroll region,
// which both move the cursor to the top-left corner.
constexpr const char* kModesReset =
    "\x1b\\"
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l"
    "\x1b[?2004l\x1b[?1004l"
    "\x1b[?7h\x1b[?25h\x1b[0m\x1b(B\x0f";
constexpr const char* kRegionReset = "\x1b[?6l\x1b[r";
// The same on the shell's screen, whose cursor must stay where it is (the
// alternate screen keeps it for the end): saved and restored around it.
// Restoring brings back the origin mode that was saved, so origin mode is
// turned off once more on the program's own screen.
constexpr const char* kRegionResetKeepingCursor =
    "\x1b"
    "7\x1b[?6l\x1b[r\x1b"
    "8";
// The primary device attributes request.
constexpr std::string_view kDeviceAttributesQuestion = "\x1b[c";
// The keyboard protocol of kitty and its followers: asked for before the
// device attributes (a terminal without it answers only those), pushed with
// every key reported as an escape code, with its shifted key and its text
// (flags 1, 4, 8 and 16: the keypad's keys then differ from the main
// keyboard's), and popped whenever the terminal is given away. The main and
// the alternate screen have a stack each: it is pushed on the alternate one.
constexpr const char* kKeyboardProtocolQuestion = "\x1b[?u";
constexpr const char* kKeyboardProtocolPush = "\x1b[>29u";
constexpr const char* kKeyboardProtocolPop = "\x1b[<u";
// The terminal's own cursor shape (DECSCUSR 0).
constexpr const char* kCursorShapeDefault = "\x1b[0 q";

class TerminalHostImpl;
TerminalHostImpl* g_active = nullptr;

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
  static cchar_t MakeCell(const TextCell& cell) {
    cchar_t cc;
    const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
    int pair = cell.style.pair;
    attr_t attrs = A_NORMAL;
    if (cell.style.bold) attrs |= A_BOLD;
    if (cell.style.reverse) attrs |= A_REVERSE;
    setcchar(&cc, text, attrs, 0, &pair);
    return cc;
  }
};

void AtExitRestore();
void OnTerminate();
std::terminate_handler g_previous_terminate = nullptr;

class TerminalHostImpl final : public TerminalHost, private GraphicsSurface, private TerminalHandOver {
 public:
  explicit TerminalHostImpl(const TerminalOptions& options)
      : program_name_(options.program_name.empty() ? ProgramName() : options.program_name),
        job_(*this, options.input_fd) {
    if (g_active != nullptr) throw std::logic_error("only one terminal host may exist at a time");
    g_input_fd = options.input_fd;
    g_output_fd = options.output_fd;
    SetTerminalOutput(g_output_fd);
    if (!isatty(g_input_fd) || !isatty(g_output_fd)) {
      throw std::runtime_error("standard input and output must be a terminal");
    }
    // Code page 437 goes out as UTF-8: the user's character set if it is
    // UTF-8, else the C library's built-in UTF-8 locale. Only the character
    // set: number formats stay those of the C locale.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    struct termios original;
    const bool have_original = tcgetattr(g_input_fd, &original) == 0;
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
    if (Capability("cup").empty()) {
      // A full-screen program cannot work where the cursor cannot be placed.
      const std::string name = term;
      endwin();
      delscreen(screen_);
      if (have_original) tcsetattr(g_input_fd, TCSANOW, &original);
      screen_ = nullptr;
      CloseFiles();
      throw std::runtime_error("the terminal type \"" + name +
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
    if (tcgetattr(g_input_fd, &t) == 0) {
      t.c_iflag &= ~static_cast<tcflag_t>(IXON);
      tcsetattr(g_input_fd, TCSANOW, &t);
    }
    def_prog_mode();

    DetectColours();
    BuildGlyphs();
    text_.emplace(depth_, COLOR_PAIRS, glyphs_);
    ss_ = Capability("Ss");
    se_ = Capability("Se");
    smkx_ = Capability("smkx");
    rmkx_ = Capability("rmkx");
    // A terminal that can set the cursor's shape gets its own shape back.
    cursor_reset_ = ss_.empty() ? se_ : kCursorShapeDefault;
    PrepareEmergencyReset();
    if (have_original) signals::SetOriginalSettings(original);
    SendModes();
    // The answers come when they come; the key decoder keeps them apart.
    WriteAll(kKeyboardProtocolQuestion + std::string(kDeviceAttributesQuestion));
    attributes_asked_ms_ = NowMs();

    signals::Install(g_input_fd, g_output_fd);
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

  void SetGraphicsPresenterFactory(std::function<std::unique_ptr<GraphicsPresenter>()> make_presenter) override {
    make_presenter_ = std::move(make_presenter);
    SetGraphicsPresenter(make_presenter_ ? make_presenter_() : nullptr);
    presenter_decided_without_answer_ = false;
  }

  void SetRequiredSize(int columns, int rows) override {
    required_columns_ = columns;
    required_rows_ = rows;
    resize_requested_ = false;
    message_shown_ = false;
  }

  void Present(const pc::Machine& machine) override {
    if (shut_down_ || job_.Suspended()) return;
    if (signals::TakeResize()) HandleResize();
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
    if (text_->Valid() && machine.Generation() == last_generation_) return;
    text_->Draw(machine, LINES, COLS, sink_);
    PlaceCursor(machine);
    wnoutrefresh(stdscr);
    doupdate();
    Updated();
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

  void WaitForKey(pc::Machine& machine) override { WaitUntil(machine, -1); }

  bool WaitForKeyFor(pc::Machine& machine, int timeout_ms) override {
    return WaitUntil(machine, NowMs() + std::max(timeout_ms, 0));
  }

  void Bell() override {
    if (!shut_down_ && !job_.Suspended()) WriteAll("\a");
  }

  void SuspendForChild() override {
    if (!shut_down_) job_.SuspendForChild();
  }

  void ResumeAfterChild(const pc::Machine& machine) override {
    if (!shut_down_ && job_.ResumeAfterChild()) Present(machine);
  }

  void Shutdown() override {
    if (shut_down_) return;
    shut_down_ = true;
    if (!job_.Suspended()) job_.Release();
    signals::Remove();
    signals::ClearEmergencyReset();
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
      glyphs_[static_cast<std::size_t>(c)] = static_cast<char32_t>(w);
    }
  }

  void SendModes() { WriteAll(smkx_ + kModesOn); }

  void PrepareEmergencyReset() {
    signals::SetEmergencyReset((keyboard_protocol_ ? kKeyboardProtocolPop : "") + std::string(kModesReset) +
                               kRegionReset + kModesOff + rmkx_ + Capability("sgr0") + Capability("cnorm") +
                               Capability("rmcup") + cursor_reset_);
  }

  // After every screen update: the alternate screen is on, and the keyboard
  // protocol goes there once the terminal has said it has it.
  void Updated() {
    if (keyboard_protocol_ && !protocol_pushed_) {
      WriteAll(kKeyboardProtocolPush);
      protocol_pushed_ = true;
    }
  }

  // The program's last frame leaves the screen: where there is no alternate
  // screen (GNU screen by default) the shell's prompt then follows on a
  // clean screen, at its bottom.
  void ClearForLeaving() {
    if (text_->PairZeroDefined()) assume_default_colors(-1, -1);
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    leaveok(stdscr, FALSE);
    wmove(stdscr, LINES - 1, 0);
    wnoutrefresh(stdscr);
    doupdate();
  }

  // --- Giving the terminal away and taking it back ------------------------

  void ReleaseTerminal() override {
    ClearForLeaving();
    if (protocol_pushed_) WriteAll(kKeyboardProtocolPop);
    protocol_pushed_ = false;
    WriteAll(kModesReset + std::string(kRegionReset) + kModesOff + rmkx_);
    curs_set(1);
    cursor_visible_ = -1;
    endwin();
    WriteAll(cursor_reset_);
  }

  void TakeTerminalBack() override {
    // Whatever the other program left behind.
    WriteAll(std::string(kModesReset) + kRegionResetKeepingCursor);
    cursor_visible_ = -1;
    doupdate();  // ncurses restores its terminal modes and the alternate screen
    int y = 0, x = 0;
    getyx(curscr, y, x);
    WriteAll("\x1b[?6l" + Filled(Capability("cup"), y, x));
    text_->ResetPairs();  // pair 0 went back to the terminal's colours
    Updated();
    flushinp();
    pending_.clear();
    queue_.clear();
    clearok(curscr, TRUE);
    SendModes();
    HandleResize();  // the size may have changed meanwhile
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
    sink_.Erase();
    const std::vector<std::string> lines =
        TooSmallMessage(program_name_, required_columns_, required_rows_, COLS, LINES);
    for (std::size_t row = 0; row < lines.size(); ++row) {
      mvwaddnstr(stdscr, static_cast<int>(row), 0, lines[row].c_str(), static_cast<int>(lines[row].size()));
    }
    SetCursorVisible(false);
    wnoutrefresh(stdscr);
    doupdate();
    Updated();
    message_shown_ = true;
    shown_message_lines_ = LINES;
    shown_message_cols_ = COLS;
  }

  // --- Text output -----------------------------------------------------

  // Everything must be drawn again: after a resize, a hand-over, a mode
  // change or a message.
  void Invalidate() {
    text_->Invalidate();
    graphics_drawn_ = false;
    cursor_shape_ = -1;
    clearok(curscr, TRUE);
    if (graphics_) graphics_->Invalidate();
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
    const bool visible = look != pc::CursorLook::Hidden && pos.row < text_->rows() && pos.column < text_->columns();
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

  void PresentGraphics(const pc::Machine& machine) {
    if (!showing_graphics_) {
      showing_graphics_ = true;
      Invalidate();
      sink_.Erase();
      // The picture's colours get the pairs; the text screen's are made again.
      text_->ResetPairs();
    }
    SetCursorVisible(false);
    if (graphics_) {
      graphics_->Present(machine, *this);
    } else if (!graphics_drawn_) {
      mvwaddstr(stdscr, 0, 0, "(graphics screen: not shown in this terminal)");
    }
    graphics_drawn_ = true;
    wnoutrefresh(stdscr);
    doupdate();
    Updated();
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
    const cchar_t cc = CursesSink::MakeCell({static_cast<char32_t>(w), text_->StyleOf(fg, bg, sink_)});
    mvwadd_wchnstr(stdscr, row, column, &cc, 1);
  }

  void SendAfterUpdate(int row, int column, std::string bytes) override {
    after_update_.push_back({row, column, std::move(bytes)});
  }

  std::string Query(std::string_view request, std::string_view final_bytes, int timeout_ms) override {
    if (request == kDeviceAttributesQuestion) return DeviceAttributes(timeout_ms);
    WriteAll(request);
    const long long deadline = NowMs() + timeout_ms;
    for (;;) {
      DecodePending();
      for (auto it = replies_.begin(); it != replies_.end(); ++it) {
        const std::string& bytes = it->bytes;
        if (!bytes.empty() && final_bytes.find(bytes.back()) != std::string_view::npos) {
          std::string answer = bytes;
          replies_.erase(it);
          return answer;
        }
      }
      const long long left = deadline - NowMs();
      if (left <= 0) return {};
      ReadAvailable(static_cast<int>(left));
    }
  }

  // The answer to the device attributes request sent at start, waiting for
  // it no longer than kAnswerWaitMs after the request went out.
  std::string DeviceAttributes(int timeout_ms) {
    if (attributes_asked_ms_ < 0) {
      WriteAll(kDeviceAttributesQuestion);
      attributes_asked_ms_ = NowMs();
    }
    const long long deadline = std::min(NowMs() + std::max(timeout_ms, 0), attributes_asked_ms_ + kAnswerWaitMs);
    for (bool last = false; !last;) {
      // What has arrived is read even when the time is up.
      const long long left = deadline - NowMs();
      last = left <= 0;
      ReadAvailable(last ? 0 : static_cast<int>(left));
      DecodePending();
      if (attributes_) return *attributes_;
    }
    presenter_decided_without_answer_ = true;
    return {};
  }

  // A late answer: a fresh presenter decides with it, and shows the page
  // again when a graphics page is on the screen.
  void OnDeviceAttributes(const TerminalReply& reply) {
    attributes_ = reply.bytes;
    if (!presenter_decided_without_answer_ || !make_presenter_) return;
    presenter_decided_without_answer_ = false;
    // Not here: a presenter may be asking the terminal something right now.
    replace_presenter_ = true;
  }

  // --- Input -----------------------------------------------------------

  // Presents, then sleeps in poll until a key word is in the machine's
  // buffer (true) or the clock passes deadline_ms (false; -1: never).
  bool WaitUntil(pc::Machine& machine, long long deadline_ms) {
    if (shut_down_) throw Interrupted("the terminal was given back", SIGHUP);
    Present(machine);
    for (;;) {
      Deliver(machine);
      if (machine.KeyWaiting()) return true;
      HandleFlags(machine);
      const long long now = NowMs();
      if (deadline_ms >= 0 && now >= deadline_ms) return false;
      long long timeout = deadline_ms >= 0 ? deadline_ms - now : -1;
      if (!pending_.empty()) {
        const long long escape = std::max<long long>(0, last_input_ms_ + kEscapeWaitMs - now);
        timeout = timeout < 0 ? escape : std::min(timeout, escape);
      }
      ReadAvailable(static_cast<int>(timeout));
      DecodePending();
    }
  }

  // Waits up to timeout_ms (-1: for ever) for input or a signal, then reads
  // what the terminal has.
  void ReadAvailable(int timeout_ms) {
    const int wake = signals::WakeFd();
    pollfd fds[2] = {{g_input_fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = poll(fds, wake >= 0 ? 2 : 1, timeout_ms);
    if (ready <= 0) return;  // timed out, or a signal: the caller looks at the flags
    if (wake >= 0 && (fds[1].revents & POLLIN)) signals::DrainWake();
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
    for (InputEvent& e : DecodeInput(pending_, timed_out)) {
      if (e.reply) {
        if (e.reply->kind == TerminalReply::Kind::DeviceAttributes) {
          OnDeviceAttributes(*e.reply);
        } else if (e.reply->kind == TerminalReply::Kind::KeyboardFlags) {
          if (!keyboard_protocol_ && !shut_down_ && !job_.Suspended()) {
            keyboard_protocol_ = true;
            PrepareEmergencyReset();
          }
        } else {
          replies_.push_back(std::move(*e.reply));
        }
        continue;
      }
      if (e.word && protocol_pushed_ && RaiseKeyboardSignal(*e.word)) continue;
      // Keys typed while the terminal is too small are not for the program.
      if (e.word && !TooSmall()) queue_.push_back(*e.word);
    }
    // Answers nobody asked for are not kept for ever.
    while (replies_.size() > 16) replies_.pop_front();
  }

  // With the keyboard protocol the interrupt, quit and stop keys arrive as
  // keys; they raise their signals as the terminal's line discipline does.
  bool RaiseKeyboardSignal(std::uint16_t word) const {
    struct termios t;
    if (tcgetattr(g_input_fd, &t) != 0 || !(t.c_lflag & ISIG)) return false;
    const auto c = static_cast<cc_t>(word & 0xFF);
    if (c == 0 || c >= 32) return false;
    int sig = 0;
    if (c == t.c_cc[VINTR]) {
      sig = SIGINT;
    } else if (c == t.c_cc[VQUIT]) {
      sig = SIGQUIT;
    } else if (c == t.c_cc[VSUSP]) {
      sig = SIGTSTP;
    } else {
      return false;
    }
    kill(getpid(), sig);
    return true;
  }

  // Keys go into the machine's buffer as far as it has room; the rest wait
  // here, as the terminal holds typed-ahead keys.
  void Deliver(pc::Machine& machine) {
    while (!queue_.empty() && machine.KeysBuffered() < pc::Machine::kKeyBufferWords) {
      machine.PushKey(queue_.front());
      queue_.pop_front();
    }
  }

  void HandleFlags(const pc::Machine& machine) {
    if (terminal_lost_) throw Interrupted("the terminal was closed", SIGHUP);
    if (const int sig = signals::TakeStopSignal(); sig != 0) throw Interrupted("stopped by a signal", sig);
    if (job_.HandleStopAndContinue()) Present(machine);  // Ctrl-Z and fg, SIGSTOP and SIGCONT
    if (signals::TakeResize()) {
      HandleResize();
      Present(machine);
    }
    if (replace_presenter_) {
      replace_presenter_ = false;
      SetGraphicsPresenter(make_presenter_());
      if (showing_graphics_) {
        Invalidate();
        Present(machine);
      }
    }
  }

  std::string program_name_;
  JobControl job_;
  SCREEN* screen_ = nullptr;
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  ColourDepth depth_ = ColourDepth::Mono;
  std::string ss_, se_, smkx_, rmkx_;
  std::string cursor_reset_;
  bool keyboard_protocol_ = false;  // the terminal answered the protocol's question
  bool protocol_pushed_ = false;
  std::array<char32_t, 256> glyphs_{};
  CursesSink sink_;
  std::optional<TextFrame> text_;

  int required_columns_ = 80, required_rows_ = 25;
  bool resize_requested_ = false;
  bool message_shown_ = false;
  int shown_message_lines_ = 0, shown_message_cols_ = 0;
  int cell_width_px_ = 0, cell_height_px_ = 0;

  std::uint64_t last_generation_ = 0;
  bool showing_graphics_ = false;
  bool graphics_drawn_ = false;

  int cursor_visible_ = -1;  // -1 unknown
  int cursor_shape_ = -1;    // DECSCUSR value sent, -1 unknown
  int wanted_shape_ = 2;

  std::unique_ptr<GraphicsPresenter> graphics_;
  std::function<std::unique_ptr<GraphicsPresenter>()> make_presenter_;
  std::vector<RawOutput> after_update_;
  long long attributes_asked_ms_ = -1;
  std::optional<std::string> attributes_;  // the terminal's answer, once it came
  bool presenter_decided_without_answer_ = false;
  bool replace_presenter_ = false;

  std::string pending_;
  long long last_input_ms_ = 0;
  std::deque<std::uint16_t> queue_;
  std::deque<TerminalReply> replies_;
  bool terminal_lost_ = false;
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
