// What LeakSanitizer may leave out in the sanitizer builds of the tests.
// ncurses keeps one block of its own per program for its first terminal
// (new_prescr in libtinfo) and frees it only in a debugging build of the
// library; a test that refuses a terminal type ends with it still held.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
