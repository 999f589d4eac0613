// What real terminals answered to the questions the terminal host asks at
// start (keyboard protocol flags ESC [ ? u, cursor shape ESC P $ q SP q ESC \,
// modes 1035 and 1036 ESC [ ? n $ p, device attributes ESC [ c), recorded
// under Xvfb on Debian 12 with tests/e2e/keys/answers.py, each terminal with
// no options unless named.
#pragma once

#include <string>
#include <vector>

namespace recorded {

struct Answers {
  const char* terminal;
  std::string bytes;
  std::vector<int> attributes;  // the device attributes' numbers
  bool sixel;
  const char* shape;  // the reported cursor shape setting; "" none
  int num_lock;       // DECRPM values of 1035 and 1036; -1 no answer
  int meta_escape;
};

inline const std::vector<Answers>& All() {
  static const std::vector<Answers> answers = {
      {"xterm",
       "\x1bP1$r2 q\x1b\\\x1b[?1035;1$y\x1b[?1036;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28},
       false,
       "2 q",
       1,
       2},
      {"xterm -ti vt340",
       "\x1bP1$r2 q\x1b\\\x1b[?1035;1$y\x1b[?1036;2$y\x1b[?63;1;2;4;6;9;15;16;22;28c",
       {63, 1, 2, 4, 6, 9, 15, 16, 22, 28},
       true,
       "2 q",
       1,
       2},
      {"kitty 0.26", "\x1b[?0u\x1bP1$r1 q\x1b\\\x1b[?1035;0$y\x1b[?1036;0$y\x1b[?62;c", {62, 0}, false, "1 q", 0, 0},
      {"mlterm 3.9",
       "\x1bP1$r2 q\x1b\\\x1b[?1035;0$y\x1b[?1036;2$y\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
       {63, 1, 2, 3, 4, 6, 7, 15, 18, 22, 29},
       true,
       "2 q",
       0,
       2},
      {"urxvt 9.30", "\x1b[?1035;0$y\x1b[?1036;0$y\x1b[?1;2c", {1, 2}, false, "", 0, 0},
      {"st 0.9", "\x1b[?6c", {6}, false, "", -1, -1},
      {"VTE 0.70 (sakura)",
       "\x1bP1$r0 q\x1b\\\x1b[?1035;4$y\x1b[?1036;1$y\x1b[?65;1;9c",
       {65, 1, 9},
       false,
       "0 q",
       4,
       1},
      {"tmux 3.3a in xterm", "\x1b[?1;2c", {1, 2}, false, "", -1, -1},
      {"GNU screen 4.09 in xterm", "\x1b[?1;2c", {1, 2}, false, "", -1, -1},
  };
  return answers;
}

}  // namespace recorded
