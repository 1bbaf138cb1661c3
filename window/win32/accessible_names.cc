// AccessibleNames: string annotations of the controls' client objects.
#include "window/win32/accessible_names.h"

// The GUIDs of the accessibility services are defined here, once.
#include <initguid.h>
// After windows.h and initguid.h, whose macros it uses.
#include <oleacc.h>

#include <string>

#include "platform/win32_utf16.h"

namespace sobesednik::win32 {

// Asks COM for the accessibility property services in-process; if that fails services_ stays null,
// Set returns false and the destructor does nothing. Set stores a name and description as string
// properties of a control's client object and records the control and child, so the destructor can
// clear both properties for each before releasing the services.
AccessibleNames::AccessibleNames() {
  void* services = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, &services))) {
    services_ = static_cast<IAccPropServices*>(services);
  }
}

AccessibleNames::~AccessibleNames() {
  if (services_ == nullptr) return;
  MSAAPROPID props[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
  // A pair named twice is recorded twice, so it is cleared twice.
  for (const auto& [control, child] : named_) {
    services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), child, props, 2);
  }
  services_->Release();
}

bool AccessibleNames::Set(HWND control, DWORD child, const char* name, const char* description) {
  if (services_ == nullptr || control == nullptr) return false;
  // Starts true and is ANDed with each write, so an empty text, which is skipped, still counts as
  // taken.
  bool taken = true;
  auto set = [&](const MSAAPROPID& prop, const char* text) {
    if (*text == '\0') return;
    const std::wstring wide = Utf16Of(text);
    taken = SUCCEEDED(services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), child,
                                                prop, wide.c_str())) &&
            taken;
  };
  set(PROPID_ACC_NAME, name);
  set(PROPID_ACC_DESCRIPTION, description);
  // Recorded even when a write failed or both texts were empty, so the destructor clears it
  // regardless.
  named_.emplace_back(control, child);
  return taken;
}

bool AccessibleNames::Name(HWND control, const char* name, const char* description) {
  return Set(control, CHILDID_SELF, name, description);
}

// The empty description means only the name is written.
bool AccessibleNames::NamePart(HWND control, int child, const char* name) {
  return Set(control, static_cast<DWORD>(child), name, "");
}

}  // namespace sobesednik::win32
