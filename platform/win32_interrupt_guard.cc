// InterruptGuard on Windows: a console control handler that takes Ctrl+C and
// Ctrl+Break and notes that they came.
#include <windows.h>

#include <atomic>

#include "platform/interrupt_guard.h"

namespace sobesednik {
namespace {

// The system calls a control handler with the event alone, on a thread of
// its own, so what it notes must live where the handler finds it: here, for
// the one guard of the process.
std::atomic<bool> interrupted{false};

BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // closing: as ever
  interrupted.store(true);
  return TRUE;
}

}  // namespace

struct InterruptGuard::Held {};

InterruptGuard::InterruptGuard() : held_(std::make_unique<Held>()) {
  interrupted.store(false);
  ::SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

InterruptGuard::~InterruptGuard() {
  ::SetConsoleCtrlHandler(NoteInterrupt, FALSE);
  interrupted.store(false);
}

bool InterruptGuard::Requested() const { return interrupted.load(); }

}  // namespace sobesednik
