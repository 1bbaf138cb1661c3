// AccessibleNames: the names and descriptions that screen readers read for
// controls whose own text does not name them (an edit field, a button whose
// caption is a sign), given through the accessibility services' annotation
// of a window (IAccPropServices). The names are taken off again when the
// object goes. COM must be initialised on the thread; where the services
// are missing, controls keep the names the system gives them.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

struct IAccPropServices;

namespace sobesednik::win32 {

class AccessibleNames {
 public:
  AccessibleNames();
  ~AccessibleNames();
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;

  // Gives `control` the name `name` and the description `description`
  // (UTF-8; "" leaves each as it is). Returns whether the services took
  // them; false also for a null control.
  bool Name(HWND control, const char* name, const char* description);
  // Gives the part `child` (from 1) of `control` the name `name`.
  bool NamePart(HWND control, int child, const char* name);

 private:
  bool Set(HWND control, DWORD child, const char* name, const char* description);

  IAccPropServices* services_ = nullptr;
  std::vector<std::pair<HWND, DWORD>> named_;  // each control and child named
};

}  // namespace sobesednik::win32
