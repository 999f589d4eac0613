// The terminal host: the input (terminal_input.h), the display
// (terminal_display.h), the size (terminal_size.h) and the modes the
// program changes (terminal_modes.h) put together, with the hand-over of the
// terminal to a child and to the shell's job control, and the signals
// (signals.h).
//
// Output: the display turns the active page into the runs of cells that
// changed and hands them to ncurses, which keeps the terminal's picture
// (curscr) and sends only what differs. Graphics pages go through the
// graphics presenter, which draws on the surface this host lends it.
// Input: the terminal's bytes are read by the input part (poll(2), no busy
// waiting) and decoded by the pure key decoder into keys and the terminal's
// answers; ncurses' getch is not used, so this host handles SIGWINCH itself
// (resizeterm) and tells ncurses not to peek at the input while it updates
// the screen (typeahead -1).
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
#include "host/terminal_display.h"
#include "host/terminal_input.h"
#include "host/terminal_modes.h"
#include "host/terminal_output.h"
#include "host/terminal_size.h"
#include "host/text_frame.h"

namespace host {

namespace {

// The terminal's descriptors; standard input and output unless the options
// name others.
int g_input_fd = STDIN_FILENO;
int g_output_fd = STDOUT_FILENO;

// What a program (a child, or a crash) may leave the terminal in, undone:
// an open string ended (ST), mouse reporting, bracketed paste and focus
// events off, reverse screen off, modifyOtherKeys and the numeric keypad
// mode back to their defaults, autowrap on, the cursor shown, plain
// colours, G0 ASCII and shifted in; then origin mode off and the whole
// screen the scroll region, which both move the cursor to the top-left
// corner.
constexpr const char* kModesReset =
    "\x1b\\"
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l"
    "\x1b[?2004l\x1b[?1004l"
    "\x1b[?5l\x1b[>4m\x1b[?66l"
    "\x1b[?7h\x1b[?25h\x1b[0m\x1b(B\x0f";
// What only a child leaves: the keyboard protocol's pushes (a pop of more
// entries than the stack holds empties it) and the titles it pushed
// (xterm keeps ten; popping an empty stack does nothing).
constexpr const char* kChildModesReset =
    "\x1b[<16u"
    "\x1b[23;0t\x1b[23;0t\x1b[23;0t\x1b[23;0t\x1b[23;0t"
    "\x1b[23;0t\x1b[23;0t\x1b[23;0t\x1b[23;0t\x1b[23;0t";
constexpr const char* kRegionReset = "\x1b[?6l\x1b[r";
// The same on the shell's screen, whose cursor must stay where it is (the
// alternate screen keeps it for the end): saved and restored around it.
// Restoring brings back the origin mode that was saved, so origin mode is
// turned off once more on the program's own screen.
constexpr const char* kRegionResetKeepingCursor =
    "\x1b"
    "7\x1b[?6l\x1b[r\x1b"
    "8";
// The primary device attributes request: every terminal answers it, so it
// goes last and its answer says that the other answers are in.
constexpr std::string_view kDeviceAttributesQuestion = "\x1b[c";
// How long an exit waits for the answers to the start's questions when the
// program ends before they came.
constexpr int kExitAnswerWaitMs = 100;
// The keyboard protocol of kitty and its followers: asked for before the
// device attributes (a terminal without it answers only those), pushed with
// every key reported as an escape code, with its shifted key and its text
// (flags 1, 4, 8 and 16: the keypad's keys then differ from the main
// keyboard's), and popped whenever the terminal is given away. The main and
// the alternate screen have a stack each: it is pushed on the alternate one.
constexpr const char* kKeyboardProtocolQuestion = "\x1b[?u";
constexpr const char* kKeyboardProtocolPush = "\x1b[>29u";
constexpr const char* kKeyboardProtocolPop = "\x1b[<u";

class TerminalHostImpl;
TerminalHostImpl* g_active = nullptr;

std::string Capability(const char* name) { return TerminalDisplay::Capability(name); }
std::string Filled(const std::string& capability, int a, int b = 0) {
  return TerminalDisplay::Filled(capability, a, b);
}

std::string ProgramName() {
  const char* name = program_invocation_short_name;
  return name != nullptr && *name != '\0' ? name : "this program";
}

void AtExitRestore();
void OnTerminate();
std::terminate_handler g_previous_terminate = nullptr;

class TerminalHostImpl final : public TerminalHost, private GraphicsSurface, private TerminalHandOver {
 public:
  explicit TerminalHostImpl(const TerminalOptions& options)
      : program_name_(options.program_name.empty() ? ProgramName() : options.program_name),
        input_(options.input_fd, WriteAll),
        job_(*this, options.input_fd) {
    if (g_active != nullptr) throw std::logic_error("only one terminal host may exist at a time");
    g_input_fd = options.input_fd;
    g_output_fd = options.output_fd;
    SetTerminalOutput(g_output_fd);
    if (!isatty(g_input_fd) || !isatty(g_output_fd)) {
      throw std::runtime_error("standard input and output must be a terminal");
    }
    struct termios original;
    const bool have_original = tcgetattr(g_input_fd, &original) == 0;
    display_.emplace(options.terminal_type, g_input_fd, g_output_fd, WriteAll);
    input_.SetDecodeOptions(DecodeOptionsFor(display_->TerminalType()));
    input_.SetKeyFilter([this](std::uint16_t word) {
      if (protocol_pushed_ && RaiseKeyboardSignal(word)) return false;
      // Keys typed while the terminal is too small are not for the program.
      return !TooSmall();
    });
    input_.SetReplyListener([this](const TerminalReply& reply) { OnReply(reply); });
    smkx_ = Capability("smkx");
    rmkx_ = Capability("rmkx");
    modes_.emplace(!Capability("Ss").empty(), Capability("Se"));
    PrepareEmergencyReset();
    if (have_original) signals::SetOriginalSettings(original);
    // The answers come when they come; the key decoder keeps them apart.
    // The modes are asked for before they are changed.
    input_.Ask(TerminalReply::Kind::KeyboardFlags, kKeyboardProtocolQuestion);
    if (const std::string questions = TerminalModes::Questions(display_->TerminalType()); !questions.empty()) {
      input_.Ask(TerminalReply::Kind::SettingReport, questions);
    }
    SendModes();
    input_.Ask(TerminalReply::Kind::DeviceAttributes, kDeviceAttributesQuestion);

    signals::Install(g_input_fd, g_output_fd);
    input_.SetWake(signals::WakeFd(), signals::DrainWake);
    g_active = this;
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit(AtExitRestore);
      g_previous_terminate = std::set_terminate(OnTerminate);
    }
    ReadSize();
  }

  ~TerminalHostImpl() override { Shutdown(); }

  void SetGraphicsPresenter(std::unique_ptr<GraphicsPresenter> presenter) override {
    graphics_ = std::move(presenter);
    if (graphics_) graphics_->Invalidate();
  }

  void SetGraphicsPresenterFactory(std::function<std::unique_ptr<GraphicsPresenter>()> make_presenter) override {
    make_presenter_ = std::move(make_presenter);
    SetGraphicsPresenter(make_presenter_ ? make_presenter_() : nullptr);
    presenter_decided_without_answer_ = false;
  }

  void SetRequiredSize(int columns, int rows) override { size_.Require(columns, rows); }

  void Present(const pc::Machine& machine) override {
    if (shut_down_ || job_.Suspended()) return;
    if (signals::TakeResize()) HandleResize();
    if (TooSmall()) {
      ShowTooSmall();
      return;
    }
    if (size_.TakeMessageShown()) Invalidate();
    if (machine.IsGraphicsMode()) {
      PresentGraphics(machine);
      return;
    }
    if (showing_graphics_) {
      showing_graphics_ = false;
      Invalidate();
    }
    if (display_->DrawText(machine)) Updated();
  }

  void PumpKeys(pc::Machine& machine) override {
    if (shut_down_) throw Interrupted("the terminal was given back", SIGHUP);
    HandleFlags(machine);
    input_.Wait(0);
    input_.Decode();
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
    // A program that ends at once still gives back what the terminal had:
    // its answers are waited for a moment.
    if (!job_.Suspended() && input_.Awaiting(TerminalReply::Kind::DeviceAttributes)) {
      input_.WaitUntil(NowMs() + kExitAnswerWaitMs,
                       [this] { return !input_.Awaiting(TerminalReply::Kind::DeviceAttributes); });
    }
    shut_down_ = true;
    if (!job_.Suspended()) job_.Release();
    signals::Remove();
    signals::ClearEmergencyReset();
    if (g_active == this) g_active = nullptr;
  }

 private:
  // --- Modes and answers -----------------------------------------------

  void SendModes() { WriteAll(smkx_ + TerminalModes::On()); }

  void PrepareEmergencyReset() {
    signals::SetEmergencyReset((keyboard_protocol_ ? kKeyboardProtocolPop : "") + std::string(kModesReset) +
                               kRegionReset + modes_->Restore() + rmkx_ + Capability("sgr0") + Capability("cnorm") +
                               Capability("rmcup") + modes_->CursorRestore());
  }

  // After every screen update: the alternate screen is on, and the keyboard
  // protocol goes there once the terminal has said it has it.
  void Updated() {
    if (keyboard_protocol_ && !protocol_pushed_) {
      WriteAll(kKeyboardProtocolPush);
      protocol_pushed_ = true;
    }
  }

  void ClearForLeaving() { display_->ClearForLeaving(); }

  void OnReply(const TerminalReply& reply) {
    if (modes_->Note(reply)) {
      if (!shut_down_) PrepareEmergencyReset();
    } else if (reply.kind == TerminalReply::Kind::DeviceAttributes) {
      // A late answer: a fresh presenter decides with it, and shows the page
      // again when a graphics page is on the screen. Not here: a presenter
      // may be asking the terminal something right now.
      if (presenter_decided_without_answer_ && make_presenter_) {
        presenter_decided_without_answer_ = false;
        replace_presenter_ = true;
      }
    } else if (reply.kind == TerminalReply::Kind::KeyboardFlags) {
      if (!keyboard_protocol_ && !shut_down_ && !job_.Suspended()) {
        keyboard_protocol_ = true;
        PrepareEmergencyReset();
      }
    }
  }

  // --- Giving the terminal away and taking it back ------------------------

  void ReleaseTerminal() override {
    ClearForLeaving();
    if (protocol_pushed_) WriteAll(kKeyboardProtocolPop);
    protocol_pushed_ = false;
    WriteAll(kModesReset + std::string(kRegionReset) + modes_->Restore() + rmkx_);
    display_->Leave();
    WriteAll(modes_->CursorRestore());
  }

  void TakeTerminalBack() override {
    // Whatever the other program left behind.
    WriteAll(std::string(kModesReset) + kChildModesReset + kRegionResetKeepingCursor);
    const auto [y, x] = display_->Return();  // ncurses' modes and the alternate screen
    WriteAll("\x1b[?6l" + Filled(Capability("cup"), y, x));
    display_->ResetPairs();  // pair 0 went back to the terminal's colours
    Updated();
    display_->DrawAllAnew();
    input_.Forget();
    SendModes();
    HandleResize();  // the size may have changed meanwhile
  }

  // --- Size ------------------------------------------------------------

  void ReadSize() {
    if (const auto g = ReadGeometry(g_output_fd)) {
      display_->Resize(g->columns, g->rows);
      geometry_ = *g;
    }
  }

  void HandleResize() {
    ReadSize();
    size_.TakeMessageShown();
    Invalidate();
  }

  bool TooSmall() const { return size_.TooSmall(display_->Columns(), display_->Rows()); }

  void ShowTooSmall() {
    const int columns = display_->Columns(), rows = display_->Rows();
    WriteAll(size_.TakeGrowRequest(columns, rows));
    if (size_.MessageShownFor(columns, rows)) return;
    display_->ShowLines(TooSmallMessage(program_name_, size_.columns(), size_.rows(), columns, rows));
    Updated();
    size_.MessageShown(columns, rows);
  }

  // Everything must be drawn again: after a resize, a hand-over, a mode
  // change or a message.
  void Invalidate() {
    display_->Invalidate();
    graphics_drawn_ = false;
    if (graphics_) graphics_->Invalidate();
  }

  // --- Graphics --------------------------------------------------------

  void PresentGraphics(const pc::Machine& machine) {
    if (!showing_graphics_) {
      showing_graphics_ = true;
      Invalidate();
      display_->BeginGraphics();
    }
    display_->SetCursorVisible(false);
    if (graphics_) {
      graphics_->Present(machine, *this);
    } else if (!graphics_drawn_) {
      display_->PutNote("(graphics screen: not shown in this terminal)");
    }
    graphics_drawn_ = true;
    display_->Update();
    Updated();
    for (const RawOutput& out : after_update_) {
      WriteAll(Filled(Capability("cup"), out.row, out.column));
      WriteAll(out.bytes);
    }
    // Back to where ncurses believes the cursor is.
    if (!after_update_.empty()) WriteAll(display_->CursorHome());
    after_update_.clear();
  }

  int ColumnsCells() const override { return display_->Columns(); }
  int RowsCells() const override { return display_->Rows(); }
  int CellWidthPx() const override { return geometry_.cell_width_px; }
  int CellHeightPx() const override { return geometry_.cell_height_px; }
  ColourDepth Depth() const override { return display_->Depth(); }

  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) override {
    display_->PutCell(row, column, symbol, fg, bg);
  }

  void SendAfterUpdate(int row, int column, std::string bytes) override {
    after_update_.push_back({row, column, std::move(bytes)});
  }

  // The answer to a question, waited for no longer than kAnswerWaitMs after
  // it went out (the device attributes were asked at start).
  std::optional<TerminalReply> Query(std::string_view request, TerminalReply::Kind kind) override {
    auto answer = input_.Query(kind, request, kAnswerWaitMs);
    if (!answer && kind == TerminalReply::Kind::DeviceAttributes) presenter_decided_without_answer_ = true;
    return answer;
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
      if (input_.Unfinished()) {
        const long long escape = std::max<long long>(0, input_.UnfinishedDeadlineMs() - now);
        timeout = timeout < 0 ? escape : std::min(timeout, escape);
      }
      input_.Wait(static_cast<int>(timeout));
      input_.Decode();
    }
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
  // in the input's queue, as the terminal holds typed-ahead keys. Keys
  // beyond the queue's bound were dropped: one beep says so.
  void Deliver(pc::Machine& machine) {
    input_.Deliver(machine);
    if (input_.TakeDropped() > 0) Bell();
  }

  void HandleFlags(const pc::Machine& machine) {
    if (input_.Lost()) throw Interrupted("the terminal was closed", SIGHUP);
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
  TerminalInput input_;
  std::optional<TerminalDisplay> display_;
  std::optional<TerminalModes> modes_;
  SizeRule size_;
  TerminalGeometry geometry_;
  JobControl job_;
  std::string smkx_, rmkx_;
  bool keyboard_protocol_ = false;  // the terminal answered the protocol's question
  bool protocol_pushed_ = false;

  bool showing_graphics_ = false;
  bool graphics_drawn_ = false;

  std::unique_ptr<GraphicsPresenter> graphics_;
  std::function<std::unique_ptr<GraphicsPresenter>()> make_presenter_;
  std::vector<RawOutput> after_update_;
  bool presenter_decided_without_answer_ = false;
  bool replace_presenter_ = false;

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
