// The terminal host's signal handling, in one place: handlers that only set
// flags and wake the input wait through a pipe, and the emergency reset that
// gives the terminal back before a signal ends the program.
//
//   SIGTERM, SIGHUP, SIGINT  -> StopSignal(): the program ends in order
//   SIGWINCH                 -> the size is read again
//   SIGTSTP                  -> the program stops for the shell (Ctrl-Z)
//   SIGCONT                  -> the terminal is taken back (after SIGSTOP)
//   SIGXFSZ                  -> ignored: a write past the file-size limit
//                               fails with EFBIG and the program says so
//   every other signal whose default ends the program (SIGSEGV, SIGBUS,
//   SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
//   SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGTRAP, SIGSYS)
//                            -> the emergency reset, then the handler that
//                               was there before ours, or the default death
//
// A signal that was ignored when the handlers went in stays ignored (nohup).
#pragma once

#include <termios.h>

#include <string_view>

namespace host::signals {

// Installs the handlers; `input_fd` gets its saved terminal settings back in
// an emergency, `output_fd` the reset bytes. Idempotent.
void Install(int input_fd, int output_fd);
// Puts back the handlers that were there before Install.
void Remove();

// What a dying program writes to the terminal, and the terminal settings to
// restore. Prepared beforehand, since a signal handler cannot build them.
// Bytes too long for the room kept for them are not used.
void SetEmergencyReset(std::string_view bytes);
void SetOriginalSettings(const struct termios& settings);
void ClearEmergencyReset();
// Writes the emergency reset now (as a fatal signal would).
void EmergencyReset();

// The read end of the wake pipe: readable after any handled signal.
int WakeFd();
void DrainWake();

// The flags the handlers set; each Take clears its flag.
int TakeStopSignal();  // 0 when none
bool TakeResize();
bool TakeStop();      // SIGTSTP
bool TakeContinue();  // SIGCONT
bool TakeRetake();    // an earlier handler took a fatal signal and returned
// Sets the resize flag (the size may have changed while the terminal was
// away).
void NoteResize();
// Forgets a pending interrupt and stop (they were meant for a child).
void ForgetKeyboardSignals();

}  // namespace host::signals
