// RunWindow: the common controls, the two models and their windows, one set
// of error boxes for the whole program, and the message loop with the main
// window's keys and the editor's dialog keys.
#include <windows.h>

#include "window/run_window.h"
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <objbase.h>

#include "window/exchange_editor_model.h"
#include "window/main_window_model.h"
#include "window/win32/error_boxes.h"
#include "window/win32/exchange_editor.h"
#include "window/win32/main_window.h"

namespace sobesednik {

int RunWindow(Conversation& conversation, Clock& clock, int& /*argc*/, char** /*argv*/) {
  using namespace win32;
  // COM, for the accessibility services that name the controls for screen
  // readers; the windows go before it does.
  struct ComApartment {
    HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComApartment() {
      if (SUCCEEDED(result)) ::CoUninitialize();
    }
  } com;
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (::LoadLibraryW(L"msftedit.dll") == nullptr) {
    ::MessageBoxW(nullptr, L"Cannot load msftedit.dll, the dialogue view's control", L"Собеседник",
                  MB_OK | MB_ICONERROR);
    return 1;
  }

  MainWindowModel model(conversation, clock);
  ExchangeEditorModel editor_model(clock, clock);
  JoinExchangeEditor(model, editor_model, conversation);
  ErrorBoxes boxes;
  MainWindow window(model, boxes, [] { ::PostQuitMessage(0); });
  boxes.SetOwner(window.handle());
  ExchangeEditor editor(editor_model);
  if (window.handle() == nullptr || editor.handle() == nullptr) {
    ::MessageBoxW(nullptr, L"Cannot create the program's windows", L"Собеседник",
                  MB_OK | MB_ICONERROR);
    return 1;
  }
  window.Show();

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.TakeKey(message)) continue;
    if (::IsDialogMessageW(editor.handle(), &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace sobesednik
