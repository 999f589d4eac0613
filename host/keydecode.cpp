#include "host/keydecode.h"

#include <array>

#include "host/terminal_cp437.h"
#include "pc/keys.h"

namespace host {

namespace {

constexpr char kEscByte = 0x1B;
// Longest control sequence or string answer (CSI, DCS, OSC, APC) accepted;
// one that has not ended by then is dropped.
constexpr std::size_t kMaxString = 4096;

// The keys that arrive as escape sequences.
enum class Key {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  BackTab,
  Begin,
  Kp0,
  Kp1,
  Kp2,
  Kp3,
  Kp4,
  Kp5,
  Kp6,
  Kp7,
  Kp8,
  Kp9,
  KpDot,
  KpComma,
  KpEnter,
  KpPlus,
  KpMinus,
  KpTimes,
  KpDivide,
  KpEquals,
};

// Modifier bits as xterm encodes them (parameter value minus 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;
// The keyboard protocol's further modifiers, which the PC has no keys for.
constexpr int kSuper = 8, kHyper = 16, kMeta = 32;

// The words of a key: unmodified, with Shift, with Ctrl, with Alt. 0 means
// the PC keyboard service gives no key for that combination, so the key is
// swallowed.
struct Words {
  std::uint16_t plain, shift, ctrl, alt;
};

constexpr Words WordsOf(Key k) {
  using namespace pc::key;
  switch (k) {
    case Key::Up:
      return {kUp, kUp, 0, 0};
    case Key::Down:
      return {kDown, kDown, 0, 0};
    case Key::Left:
      return {kLeft, kShiftLeft, 0x7300, 0};
    case Key::Right:
      return {kRight, kShiftRight, 0x7400, 0};
    case Key::Home:
      return {kHome, kHome, 0x7700, 0};
    case Key::End:
      return {kEnd, kEnd, 0x7500, 0};
    case Key::PgUp:
      return {kPgUp, kPgUp, 0x8400, 0};
    case Key::PgDn:
      return {kPgDn, kPgDn, 0x7600, 0};
    case Key::Ins:
      return {kIns, kIns, 0, 0};
    case Key::Del:
      return {kDel, kDel, 0, 0};
    // The keypad keeps its words whatever the modifiers; these are the words
    // with Num Lock on, which the programs read as cursor keys.
    case Key::Kp0:
      return {0x5230, 0x5230, 0x5230, 0x5230};
    case Key::Kp1:
      return {0x4F31, 0x4F31, 0x4F31, 0x4F31};
    case Key::Kp2:
      return {0x5032, 0x5032, 0x5032, 0x5032};
    case Key::Kp3:
      return {0x5133, 0x5133, 0x5133, 0x5133};
    case Key::Kp4:
      return {kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft};
    case Key::Kp5:
      return {0x4C35, 0x4C35, 0x4C35, 0x4C35};
    case Key::Kp6:
      return {kShiftRight, kShiftRight, kShiftRight, kShiftRight};
    case Key::Kp7:
      return {0x4737, 0x4737, 0x4737, 0x4737};
    case Key::Kp8:
      return {0x4838, 0x4838, 0x4838, 0x4838};
    case Key::Kp9:
      return {0x4939, 0x4939, 0x4939, 0x4939};
    case Key::KpDot:
      return {0x532E, 0x532E, 0x532E, 0x532E};
    case Key::KpComma:
      return {0x332C, 0x332C, 0x332C, 0x332C};
    case Key::KpEnter:
      return {kEnter, kEnter, kEnter, kEnter};
    case Key::KpPlus:
      return {kGreyPlus, kGreyPlus, kGreyPlus, kGreyPlus};
    case Key::KpMinus:
      return {kGreyMinus, kGreyMinus, kGreyMinus, kGreyMinus};
    case Key::KpTimes:
      return {0x372A, 0x372A, 0x372A, 0x372A};
    case Key::KpDivide:
      return {0x352F, 0x352F, 0x352F, 0x352F};
    case Key::KpEquals:
      return {0x0D3D, 0x0D3D, 0x0D3D, 0x0D3D};
    // The second binding of the grey keys for keyboards without a keypad.
    case Key::F11:
      return {kGreyMinus, kGreyMinus, kGreyMinus, kGreyMinus};
    case Key::F12:
      return {kGreyPlus, kGreyPlus, kGreyPlus, kGreyPlus};
    case Key::BackTab:
      return {0x0F00, 0x0F00, 0x0F00, 0x0F00};
    case Key::Begin:
      return {0, 0, 0, 0};
    default:
      break;
  }
  // F1..F10: 3Bh.., with Shift 54h.., with Ctrl 5Eh.., with Alt 68h...
  const int n = static_cast<int>(k) - static_cast<int>(Key::F1);
  auto at = [n](int base) { return static_cast<std::uint16_t>((base + n) << 8); };
  return {at(0x3B), at(0x54), at(0x5E), at(0x68)};
}

// One terminal variant of a key: the sequence's introducer ('[' for CSI,
// 'O' for SS3, 'L' for the Linux console's ESC [ [), its number (the first
// parameter of a '~' sequence; 0 for the others) and its final byte, with
// the modifiers the sequence implies by itself.
struct Variant {
  char intro;
  int number;
  char final;
  Key key;
  int implied = 0;
};

// Every variant xterm, tmux, screen, rxvt and the Linux console send, in
// normal and in application cursor and keypad mode.
constexpr Variant kVariants[] = {
    // Cursor keys: ESC [ A in normal mode, ESC O A in application mode.
    {'[', 0, 'A', Key::Up},
    {'O', 0, 'A', Key::Up},
    {'[', 0, 'B', Key::Down},
    {'O', 0, 'B', Key::Down},
    {'[', 0, 'C', Key::Right},
    {'O', 0, 'C', Key::Right},
    {'[', 0, 'D', Key::Left},
    {'O', 0, 'D', Key::Left},
    {'[', 0, 'H', Key::Home},
    {'O', 0, 'H', Key::Home},
    {'[', 1, '~', Key::Home},
    {'[', 7, '~', Key::Home},
    {'[', 0, 'F', Key::End},
    {'O', 0, 'F', Key::End},
    {'[', 4, '~', Key::End},
    {'[', 8, '~', Key::End},
    {'[', 0, 'E', Key::Begin},
    {'O', 0, 'E', Key::Begin},
    {'[', 0, 'G', Key::Begin},
    {'[', 5, '~', Key::PgUp},
    {'[', 6, '~', Key::PgDn},
    {'[', 2, '~', Key::Ins},
    {'[', 3, '~', Key::Del},
    // rxvt's shifted and control cursor keys.
    {'[', 0, 'a', Key::Up, kShift},
    {'[', 0, 'b', Key::Down, kShift},
    {'[', 0, 'c', Key::Right, kShift},
    {'[', 0, 'd', Key::Left, kShift},
    {'O', 0, 'a', Key::Up, kCtrl},
    {'O', 0, 'b', Key::Down, kCtrl},
    {'O', 0, 'c', Key::Right, kCtrl},
    {'O', 0, 'd', Key::Left, kCtrl},
    // Function keys: ESC O P (xterm, tmux), ESC [ 1;2P (xterm with
    // modifiers), ESC [ 11~ (vt220, rxvt), ESC [ [ A (Linux console).
    {'O', 0, 'P', Key::F1},
    {'[', 0, 'P', Key::F1},
    {'[', 11, '~', Key::F1},
    {'L', 0, 'A', Key::F1},
    {'O', 0, 'Q', Key::F2},
    {'[', 0, 'Q', Key::F2},
    {'[', 12, '~', Key::F2},
    {'L', 0, 'B', Key::F2},
    {'O', 0, 'R', Key::F3},
    {'[', 0, 'R', Key::F3},
    {'[', 13, '~', Key::F3},
    {'L', 0, 'C', Key::F3},
    {'O', 0, 'S', Key::F4},
    {'[', 0, 'S', Key::F4},
    {'[', 14, '~', Key::F4},
    {'L', 0, 'D', Key::F4},
    {'[', 15, '~', Key::F5},
    {'L', 0, 'E', Key::F5},
    {'[', 17, '~', Key::F6},
    {'[', 18, '~', Key::F7},
    {'[', 19, '~', Key::F8},
    {'[', 20, '~', Key::F9},
    {'[', 21, '~', Key::F10},
    {'[', 23, '~', Key::F11},
    {'[', 24, '~', Key::F12},
    {'[', 0, 'Z', Key::BackTab},
    // The application keypad (after smkx).
    {'O', 0, 'p', Key::Kp0},
    {'O', 0, 'q', Key::Kp1},
    {'O', 0, 'r', Key::Kp2},
    {'O', 0, 's', Key::Kp3},
    {'O', 0, 't', Key::Kp4},
    {'O', 0, 'u', Key::Kp5},
    {'O', 0, 'v', Key::Kp6},
    {'O', 0, 'w', Key::Kp7},
    {'O', 0, 'x', Key::Kp8},
    {'O', 0, 'y', Key::Kp9},
    {'O', 0, 'n', Key::KpDot},
    {'O', 0, 'l', Key::KpComma},
    {'O', 0, 'M', Key::KpEnter},
    {'O', 0, 'k', Key::KpPlus},
    {'O', 0, 'm', Key::KpMinus},
    {'O', 0, 'j', Key::KpTimes},
    {'O', 0, 'o', Key::KpDivide},
    {'O', 0, 'X', Key::KpEquals},
};

// The word of a key with the modifiers held.
std::optional<std::uint16_t> LookupKey(Key key, int m) {
  const Words w = WordsOf(key);
  std::uint16_t word = w.plain;
  if (m & kAlt) {
    word = w.alt;
  } else if (m & kCtrl) {
    word = w.ctrl;
  } else if (m & kShift) {
    word = w.shift;
  }
  if (word == 0) return std::nullopt;
  return word;
}

std::optional<std::uint16_t> Lookup(char intro, int number, char final, int modifiers) {
  for (const Variant& v : kVariants) {
    if (v.intro != intro || v.final != final || v.number != number) continue;
    return LookupKey(v.key, modifiers | v.implied);
  }
  return std::nullopt;
}

// The word of a single byte below 128 that is not Esc.
std::optional<std::uint16_t> ByteWord(unsigned char c) {
  using namespace pc::key;
  switch (c) {
    case 0:
      return 0x0300;  // Ctrl-@ (Ctrl-2)
    case 8:
    case 127:
      return kBackSpace;
    case 10:
      return 0x1C0A;  // Ctrl-Enter
    case 28:
      return 0x2B1C;  // Ctrl-Backslash
    case 29:
      return 0x1B1D;  // Ctrl-]
    case 30:
      return 0x071E;  // Ctrl-^
    case 31:
      return 0x0C1F;  // Ctrl-_
    default:
      break;
  }
  return CharWord(c);
}

// Esc followed by a printable character: Alt and that key.
std::optional<std::uint16_t> AltChord(unsigned char c) {
  using namespace pc::key;
  if (c == '+' || c == '=') return kGreyPlus;
  if (c == '-') return kGreyMinus;
  if (c >= '1' && c <= '9') return static_cast<std::uint16_t>((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  const std::uint16_t w = AltWord(static_cast<char>(c));
  if (w == 0) return std::nullopt;
  return w;
}

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The keyboard protocol numbers keys that have no character from U+E000 on,
// in the Unicode private use area; the keypad's run starts at KP_0.
constexpr long kKittyFirstFunctionalKey = 0xE000;  // 57344
constexpr int kKittyKeypadZero = 57399;            // KP_0; KP_DELETE is 57426

// The keypad's words by the keyboard protocol's key numbers KP_0 to
// KP_DELETE: the digits and the decimal point with Num Lock on give
// the words the PC gives them then; the cursor block (Num Lock off) the
// words of the cursor keys.
std::optional<std::uint16_t> KittyKeypadWord(int code) {
  using namespace pc::key;
  static constexpr std::uint16_t kWords[] = {
      0x5230, 0x4F31, 0x5032,     0x5133,    kShiftLeft, 0x4C35, kShiftRight,
      0x4737, 0x4838, 0x4939,                                             // KP_0..KP_9
      0x532E,                                                             // KP_DECIMAL
      0x352F, 0x372A, kGreyMinus, kGreyPlus, kEnter,     0x0D3D, 0x332C,  // divide .. separator
      kLeft,  kRight, kUp,        kDown,     kPgUp,      kPgDn,  kHome,
      kEnd,   kIns,   kDel,  // KP_LEFT .. KP_DELETE
  };
  const int i = code - kKittyKeypadZero;
  if (i < 0 || i >= static_cast<int>(std::size(kWords))) return std::nullopt;
  return kWords[i];
}

// The word of a typed character: ASCII as the main keyboard gives it,
// others as their code page 437 code, the Alt characters that multiplexers
// pass on (U+00AB, U+00BD, U+00AD) as their Alt chords.
std::optional<std::uint16_t> CharacterWord(char32_t cp);

// A key in the keyboard protocol's form, ESC [ code[:shifted] ; modifiers
// [:event] ; text u, with `fields` the bytes between ESC [ and u.
std::optional<std::uint16_t> DecodeKittyKey(std::string_view fields) {
  // fields[i][j]: the j-th colon-separated number of the i-th field.
  std::array<std::array<long, 3>, 3> f{};
  std::array<std::array<bool, 3>, 3> present{};
  std::size_t field = 0, sub = 0;
  for (const char c : fields) {
    if (c == ';') {
      if (++field >= f.size()) return std::nullopt;
      sub = 0;
    } else if (c == ':') {
      if (++sub >= f[field].size()) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      long& v = f[field][sub];
      if (v < 0x110000) v = v * 10 + (c - '0');
      present[field][sub] = true;
    } else {
      return std::nullopt;
    }
  }
  const long code = f[0][0];
  const long shifted = present[0][1] ? f[0][1] : 0;
  const int mods = present[1][0] && f[1][0] > 0 ? static_cast<int>(f[1][0] - 1) : 0;
  const long text = present[2][0] ? f[2][0] : 0;
  const bool shift = mods & kShift, alt = mods & kAlt, ctrl = mods & kCtrl;
  if (mods & (kSuper | kHyper | kMeta)) return std::nullopt;                             // not the PC's
  if (code >= kKittyFirstFunctionalKey) return KittyKeypadWord(static_cast<int>(code));  // keypad, or none of the PC
  switch (code) {
    case 27:
      return pc::key::kEsc;
    case 13:
      return ctrl ? std::uint16_t{0x1C0A} : pc::key::kEnter;
    case 9:
      return shift ? std::uint16_t{0x0F00} : ByteWord(9);
    case 8:
    case 127:
      return pc::key::kBackSpace;
    default:
      break;
  }
  if (code < 32 || code > 0x10FFFF) return std::nullopt;
  if (ctrl && alt) return std::nullopt;
  if (ctrl) {
    // The control character the key gives without the protocol.
    long c = code;
    if (c >= 'a' && c <= 'z') c -= 32;
    if (c == ' ' || c == '2') return ByteWord(0);
    if (c >= '@' && c <= '_') return ByteWord(static_cast<unsigned char>(c & 0x1F));
    return std::nullopt;
  }
  long ch = code;
  if (shift) ch = shifted != 0 ? shifted : (code >= 'a' && code <= 'z' ? code - 32 : code);
  if (alt) return ch < 0x80 ? AltChord(static_cast<unsigned char>(ch)) : std::nullopt;
  if (text != 0) ch = text;  // what the key types, Caps Lock and layout included
  return CharacterWord(static_cast<char32_t>(ch));
}

// The numbers of a reply's parameters, from the bytes after ESC [ ? up to
// the first intermediate or final byte; sub-parameters after ':' ignored.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false, in_sub = false;
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(value);
      value = 0;
      in_sub = false;
      any = true;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9') {
      if (!in_sub && value < 100000) value = value * 10 + (c - '0');
      any = true;
    }
  }
  if (any) numbers.push_back(value);
  return numbers;
}

// The keypad's cursor block as urxvt, st and mlterm send it: ESC O and the
// digit's letter with Num Lock off.
std::optional<Key> CursorBlockKey(char final) {
  switch (final) {
    case 'p':
      return Key::Ins;
    case 'q':
      return Key::End;
    case 'r':
      return Key::Down;
    case 's':
      return Key::PgDn;
    case 't':
      return Key::Left;
    case 'u':
      return Key::Begin;
    case 'v':
      return Key::Right;
    case 'w':
      return Key::Home;
    case 'x':
      return Key::Up;
    case 'y':
      return Key::PgUp;
    case 'n':
      return Key::Del;
    default:
      return std::nullopt;
  }
}

// ESC [ or ESC O and what follows, starting at bytes[2].
DecodeStep DecodeSequence(std::string_view bytes, bool timed_out, const DecodeOptions& options) {
  const char intro = bytes[1];
  const std::size_t n = bytes.size();
  auto swallow = [](std::size_t count) { return DecodeStep{count, std::nullopt}; };
  auto unfinished = [&](std::size_t have) { return timed_out ? swallow(have) : DecodeStep{}; };

  // The Linux console's function keys: ESC [ [ A..E.
  if (intro == '[' && n > 2 && bytes[2] == '[') {
    if (n < 4) return unfinished(3);
    const auto c = static_cast<unsigned char>(bytes[3]);
    if (!IsFinal(c)) return swallow(3);
    return {4, Lookup('L', 0, static_cast<char>(c), 0)};
  }

  std::size_t i = 2;
  bool private_marker = false;
  if (i < n && bytes[i] >= 0x3C && bytes[i] <= 0x3F) {
    private_marker = true;
    ++i;
  }
  // Parameters: numbers separated by ';'; sub-parameters after ':' ignored.
  // A key has at most a few; an answer may have any number (Numbers).
  std::array<int, 4> params{};
  std::size_t count = 0;
  bool in_sub = false;
  bool any_digit = false;
  for (; i < n && i < kMaxString; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (!in_sub && count < params.size() && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';') {
      ++count;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= 0x3C && c <= 0x3F) {
      private_marker = true;
    } else {
      break;
    }
  }
  if (any_digit || count > 0) ++count;
  const std::size_t parameters_end = i;
  for (; i < n && i < kMaxString && static_cast<unsigned char>(bytes[i]) >= 0x20 &&
         static_cast<unsigned char>(bytes[i]) <= 0x2F;
       ++i) {
  }
  const bool intermediate = i > parameters_end;
  // A sequence without an end: dropped, and what follows is read again.
  if (i >= kMaxString) return swallow(kMaxString);
  if (i == n) {
    // ESC O alone after the wait is Alt+O; ESC [ alone is Alt+[.
    if (timed_out && n == 2) return {2, AltChord(static_cast<unsigned char>(intro))};
    return unfinished(n);
  }
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (!IsFinal(final)) {
    // A byte that cannot continue the sequence: ESC O then a key is Alt+O
    // and that key; otherwise drop the broken sequence before that byte.
    if (intro == 'O' && i == 2) return {2, AltChord('O')};
    return swallow(i);
  }
  const std::size_t used = i + 1;
  if (intro == '[' && final == 'u' && !private_marker && !intermediate) {
    return {used, DecodeKittyKey(bytes.substr(2, i - 2))};
  }
  if (private_marker && intro == '[') {
    // An answer of the terminal.
    TerminalReply reply;
    reply.bytes = std::string(bytes.substr(0, used));
    const std::string_view inter = bytes.substr(parameters_end, i - parameters_end);
    if (bytes[2] == '?') {
      if (inter.empty() && final == 'c') reply.kind = TerminalReply::Kind::DeviceAttributes;
      if (inter.empty() && final == 'u') reply.kind = TerminalReply::Kind::KeyboardFlags;
      if (inter == "$" && final == 'y') reply.kind = TerminalReply::Kind::ModeReport;
      if (reply.kind != TerminalReply::Kind::Other) reply.parameters = Numbers(bytes.substr(3, parameters_end - 3));
      if (reply.kind == TerminalReply::Kind::ModeReport && reply.parameters.size() != 2) {
        reply.kind = TerminalReply::Kind::Other;
      }
    }
    return {used, std::nullopt, std::move(reply)};
  }
  if (private_marker || intermediate) return swallow(used);
  if (intro == '[' && final == 't') {
    // Window reports (ESC [ 4 ; height ; width t and its kin): no key ends so.
    TerminalReply reply;
    reply.bytes = std::string(bytes.substr(0, used));
    return {used, std::nullopt, std::move(reply)};
  }

  int number = 0;
  int modifier_param = 1;
  if (final == '~') {
    if (count == 0) return swallow(used);
    number = params[0];
    if (count >= 2) modifier_param = params[1];
  } else if (count >= 2) {
    modifier_param = params[1];  // ESC [ 1;2D
  } else if (count == 1 && params[0] > 1) {
    modifier_param = params[0];  // ESC O 2P, ESC [ 2D
  }
  const int modifiers = modifier_param > 1 ? modifier_param - 1 : 0;
  if (intro == 'O' && options.keypad_cursor_block) {
    if (const auto key = CursorBlockKey(static_cast<char>(final))) {
      return {used, LookupKey(*key, modifiers)};
    }
  }
  return {used, Lookup(intro, number, static_cast<char>(final), modifiers)};
}

// ESC P, ESC ], ESC _, ESC ^ or ESC X and a string up to ST (ESC \) or, for
// OSC, BEL: a string answer of the terminal. Without a terminator by the
// time the input goes quiet, the Alt chord of the letter.
DecodeStep DecodeString(std::string_view bytes, bool timed_out) {
  const char kind = bytes[1];
  for (std::size_t i = 2; i < bytes.size() && i < kMaxString; ++i) {
    std::size_t end = 0;
    if (bytes[i] == '\a' && kind == ']') end = i + 1;
    if (bytes[i] == kEscByte && i + 1 < bytes.size() && bytes[i + 1] == '\\') end = i + 2;
    if (end == 0) continue;
    TerminalReply reply;
    reply.bytes = std::string(bytes.substr(0, end));
    // A setting report: ESC P 1 $ r setting ST (0: the terminal has no such
    // setting).
    const std::string_view body = bytes.substr(2, i - 2);
    if (kind == 'P' && body.size() >= 3 && (body[0] == '0' || body[0] == '1') && body.substr(1, 2) == "$r") {
      reply.kind = TerminalReply::Kind::SettingReport;
      reply.parameters = {body[0] - '0'};
      reply.text = std::string(body.substr(3));
    }
    return {end, std::nullopt, std::move(reply)};
  }
  if (bytes.size() >= kMaxString) return {kMaxString, std::nullopt};
  if (!timed_out) return {};
  return {2, AltChord(static_cast<unsigned char>(kind))};
}

DecodeStep DecodeEscape(std::string_view bytes, bool timed_out, const DecodeOptions& options) {
  if (bytes.size() == 1) {
    if (timed_out) return {1, pc::key::kEsc};
    return {};
  }
  const auto next = static_cast<unsigned char>(bytes[1]);
  if (next == '[' || next == 'O') return DecodeSequence(bytes, timed_out, options);
  if (next == 'P' || next == ']' || next == '_' || next == '^' || next == 'X') {
    // Typed, these are Alt chords: two bytes and then quiet.
    if (bytes.size() == 2) return timed_out ? DecodeStep{2, AltChord(next)} : DecodeStep{};
    return DecodeString(bytes, timed_out);
  }
  if (next >= 0x20 && next <= 0x7E) return {2, AltChord(next)};
  // Esc followed by Esc, a control key or a non-ASCII byte: Esc on its own,
  // and the next key is decoded after it.
  return {1, pc::key::kEsc};
}

// Alt and '+', '=' and '-' as a terminal that sets the eighth bit for Alt
// sends them, through a multiplexer that takes the request for an Esc
// prefix for itself: U+00AB, U+00BD and U+00AD (or those bytes alone).
std::optional<std::uint16_t> EighthBitAltChord(char32_t cp) {
  if (cp == 0xAB) return AltChord('+');
  if (cp == 0xBD) return AltChord('=');
  if (cp == 0xAD) return AltChord('-');
  return std::nullopt;
}

std::optional<std::uint16_t> CharacterWord(char32_t cp) {
  if (cp < 0x80) return ByteWord(static_cast<unsigned char>(cp));
  if (const auto chord = EighthBitAltChord(cp)) return chord;
  const int code = UnicodeToCp437(cp);
  if (code < 0x80) return std::nullopt;
  // A character typed without a key of its own comes with scan code 0, as
  // from the PC's Alt+keypad entry.
  return static_cast<std::uint16_t>(code);
}

// A UTF-8 encoded character; those that code page 437 has give their code.
DecodeStep DecodeUtf8(std::string_view bytes, bool timed_out) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (const auto chord = EighthBitAltChord(lead)) return {1, chord};
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {1, std::nullopt};  // a stray continuation or invalid byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return timed_out ? DecodeStep{i, std::nullopt} : DecodeStep{};
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return {i, std::nullopt};
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < 0x80) return {length, std::nullopt};  // an overlong form
  return {length, CharacterWord(cp)};
}

}  // namespace

DecodeOptions DecodeOptionsFor(std::string_view terminal_type) {
  const std::string_view base = terminal_type.substr(0, terminal_type.find('-'));
  DecodeOptions options;
  options.keypad_cursor_block = base == "rxvt" || base == "st" || base == "stterm" || base == "mlterm";
  return options;
}

DecodeStep DecodeKey(std::string_view bytes, bool timed_out, const DecodeOptions& options) {
  if (bytes.empty()) return {};
  const auto c = static_cast<unsigned char>(bytes[0]);
  if (c == static_cast<unsigned char>(kEscByte)) return DecodeEscape(bytes, timed_out, options);
  if (c < 0x80) return {1, ByteWord(c)};
  return DecodeUtf8(bytes, timed_out);
}

std::vector<InputEvent> DecodeInput(std::string& pending, bool timed_out, const DecodeOptions& options) {
  std::vector<InputEvent> events;
  std::size_t at = 0;
  while (at < pending.size()) {
    DecodeStep step = DecodeKey(std::string_view(pending).substr(at), timed_out, options);
    if (step.consumed == 0) break;
    at += step.consumed;
    if (step.word || step.reply) events.push_back({step.word, std::move(step.reply)});
  }
  pending.erase(0, at);
  return events;
}

std::optional<TerminalReply> DecodeReply(std::string_view bytes) {
  std::string pending(bytes);
  for (InputEvent& e : DecodeInput(pending, true)) {
    if (e.reply) return std::move(e.reply);
  }
  return std::nullopt;
}

std::vector<std::uint16_t> DecodeKeys(std::string& pending, bool timed_out, const DecodeOptions& options) {
  std::vector<std::uint16_t> words;
  for (const InputEvent& e : DecodeInput(pending, timed_out, options)) {
    if (e.word) words.push_back(*e.word);
  }
  return words;
}

}  // namespace host
