// ErrorBoxes: message boxes opened from the message loop.
#include "window/win32/error_boxes.h"

#include <utility>

#include "platform/win32_utf16.h"

namespace sobesednik::win32 {
namespace {

// The message posted to the poster window; Procedure answers it by opening every box queued so
// far.
constexpr UINT kOpenBoxes = WM_APP + 1;
constexpr wchar_t kPosterClass[] = L"SobesednikErrorBoxes";

}  // namespace

// When an `open` function is given, no class is registered and no poster window exists, so Open
// hands every box straight to that function.
ErrorBoxes::ErrorBoxes(OpenBox open) : open_(std::move(open)) {
  if (open_) return;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &ErrorBoxes::Procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kPosterClass;
  ::RegisterClassExW(&window_class);  // fails harmlessly when registered already
  // HWND_MESSAGE makes a window that is never shown and only receives messages; passing `this` as
  // the creation parameter lets Procedure store it at WM_NCCREATE.
  poster_ =
      ::CreateWindowExW(0, kPosterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

ErrorBoxes::~ErrorBoxes() {
  if (poster_ != nullptr) ::DestroyWindow(poster_);
}

void ErrorBoxes::Open(const ErrorBox& box, std::function<void()> closed) {
  if (open_) {
    open_(box.message, box.detail, std::move(closed));
    return;
  }
  // Queuing before posting keeps boxes in the order Open was called, even when several arrive
  // before the loop runs.
  pending_.push_back({box.message, box.detail, std::move(closed)});
  // Not from here: the handler that failed returns first.
  if (poster_ == nullptr || !::PostMessageW(poster_, kOpenBoxes, 0, 0)) OpenPending();
}

LRESULT CALLBACK ErrorBoxes::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == kOpenBoxes) {
    // A window whose user data is still null opens nothing.
    if (auto* boxes = reinterpret_cast<ErrorBoxes*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      boxes->OpenPending();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

// The front is popped before its box opens, so a nested call from that box's own message loop
// never opens the same box twice.
void ErrorBoxes::OpenPending() {
  while (!pending_.empty()) {
    Pending box = std::move(pending_.front());
    pending_.pop_front();
    OpenMessageBox(box);
    // `closed` runs only after MessageBoxW has returned, once the user has dismissed the box.
    if (box.closed) box.closed();
  }
}

void ErrorBoxes::OpenMessageBox(const Pending& box) {
  std::string text = box.message;
  // A message "A" with detail "B" gives "A\n\nB"; an empty detail leaves the message alone.
  if (!box.detail.empty()) text += "\n\n" + box.detail;
  // The box's loop dispatches the thread's messages: the timers go on.
  ::MessageBoxW(owner_, Utf16Of(text).c_str(), L"Собеседник", MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

}  // namespace sobesednik::win32
