// ExchangeEditor: the exchange editor ("Редактор"), a small borderless
// window with the exchange path and the exchange interval; a native Win32
// view of ExchangeEditorModel.
//
// Each edit and button is one call to the model; after every change of the
// model the window carries out its requests (shown, the focus returned to a
// field) and arms its focus-return timer for the moment the model says.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>

#include "window/exchange_editor_model.h"
#include "window/layouts.h"

namespace sobesednik::win32 {

class ExchangeEditor {
 public:
  // The size of the window at 96 DPI.
  static constexpr SIZE kClientSize{kEditorClientSize.width, kEditorClientSize.height};

  // A hidden editor over `model`, which must outlive the window; the common
  // controls must be initialised. When the window cannot be created,
  // handle() is null.
  explicit ExchangeEditor(ExchangeEditorModel& model);
  ~ExchangeEditor();
  ExchangeEditor(const ExchangeEditor&) = delete;
  ExchangeEditor& operator=(const ExchangeEditor&) = delete;

  HWND handle() const { return window_; }
  // The fields and buttons, as the tests read them.
  HWND path_field() const { return path_; }
  HWND interval_field() const { return interval_; }
  HWND ok_button() const { return ok_button_; }
  HWND cancel_button() const { return cancel_button_; }
  HWND interval_arrows() const { return arrows_; }
  bool timer_armed() const { return armed_for_.has_value(); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK IntervalKeys(HWND field, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                       DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateControls();
  void SetDpi(UINT dpi);
  void Command(int id, int code);
  void PathEdited();
  // The interval field's keys and paste: false when refused (with a beep).
  bool IntervalTakes(UINT message, WPARAM w) const;
  void IntervalStepped(int steps);
  void IntervalLeft();
  // Carries out the model's requests and arms the focus-return timer.
  void ShowModel();

  ExchangeEditorModel& model_;
  HWND window_ = nullptr;
  HWND path_box_ = nullptr;
  HWND path_ = nullptr;
  HWND interval_box_ = nullptr;
  HWND interval_ = nullptr;
  HWND arrows_ = nullptr;
  HWND ok_button_ = nullptr;
  HWND cancel_button_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH field_brush_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  wchar_t decimal_separator_ = L'.';
  bool centred_ = false;
  std::optional<std::chrono::milliseconds> armed_for_;
};

}  // namespace sobesednik::win32
