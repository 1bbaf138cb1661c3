// ErrorBoxes: the message boxes the main window opens for the failures its
// model reports (MainWindowRequests::boxes).
//
// A box says the failure's message, and its reason, when it has one, after
// a blank line. A box never holds up the handler that failed: it opens from
// the message loop once that handler has returned (a message posted to a
// message-only window of the boxes'), and the box's own loop goes on
// dispatching the thread's messages, so every timer keeps its pace and a
// failing tick is tried again on time.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

#include "window/main_window_model.h"

namespace sobesednik::win32 {

class ErrorBoxes {
 public:
  // Opens a box that says `message` (UTF-8) with `detail` ("" when there is
  // none) and returns at once; `closed` is to be called once, when the box
  // is gone.
  using OpenBox = std::function<void(const std::string& message, const std::string& detail,
                                     std::function<void()> closed)>;

  // Boxes are opened by `open`, as in tests; with none, they are message
  // boxes over the window given to SetOwner, opened from the message loop.
  // Without a message-only window (it cannot be created) a box opens at
  // once, from the handler that failed.
  explicit ErrorBoxes(OpenBox open = {});
  ~ErrorBoxes();
  ErrorBoxes(const ErrorBoxes&) = delete;
  ErrorBoxes& operator=(const ErrorBoxes&) = delete;

  // The window the boxes belong to (null: none).
  void SetOwner(HWND owner) { owner_ = owner; }

  // Opens a box for `box`; `closed` runs once it is gone. Cannot fail.
  void Open(const ErrorBox& box, std::function<void()> closed);

 private:
  struct Pending {
    std::string message;
    std::string detail;
    std::function<void()> closed;
  };
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  // Opens the boxes posted so far, one after the other.
  void OpenPending();
  void OpenMessageBox(const Pending& box);

  OpenBox open_;
  HWND owner_ = nullptr;
  HWND poster_ = nullptr;  // the message-only window the boxes are posted to
  std::deque<Pending> pending_;
};

}  // namespace sobesednik::win32
