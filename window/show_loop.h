// ShowLoop: how a view shows its model. The model calls the view after
// every change; showing it (the controls, the requests, the timers) may call
// the model again, which changes it again. A change met while one is being
// shown is shown after it, never inside it, so the view's controls are
// never set from within their own update.
#pragma once

#include <functional>

namespace sobesednik {

class ShowLoop {
 public:
  // Runs `show_once`, and again for as long as a Run made while it ran asks
  // for it; a Run from within `show_once` only asks. Cannot fail.
  void Run(const std::function<void()>& show_once) {
    if (showing_) {
      show_again_ = true;
      return;
    }
    showing_ = true;
    do {
      show_again_ = false;
      show_once();
    } while (show_again_);
    showing_ = false;
  }

 private:
  bool showing_ = false;
  bool show_again_ = false;
};

}  // namespace sobesednik
