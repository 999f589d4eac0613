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
//   every other signal whose default ends the program: all up to SIGRTMAX
//   but those ignored, stopping or continuing by default (SIGCHLD, SIGURG,
//   SIGWINCH, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU) and SIGKILL and SIGSTOP;
//   SIGPIPE, SIGIO, SIGSTKFLT and the real-time signals among them
//                            -> the emergency reset, then the handler that
//                               was there before ours, or the default death
//
// A signal that was ignored when the handlers went in stays ignored (nohup).
//
// Once a stop signal has asked the program to end, a watchdog (a timer on
// SIGALRM) watches the terminal: if it reads nothing for about a second, the
// program is not left waiting in a write but ends at once, with what the
// terminal has not read dropped, the reset written and the status 128 + N.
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

// Whether the fatal-signal handler (the reset, then death) takes sig.
bool EndsWithEmergencyReset(int sig);

// The signal that asked the program to end, while its ending runs (0: none).
int Ending();
// Tells the watchdog that the terminal took bytes.
void NoteOutputProgress();
// A stop signal waits to be taken (TakeStopSignal).
bool StopSignalPending();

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
