// DialogueViewControl: the dialogue view on screen, a read-only RichEdit control
// (msftedit.dll) that mirrors the engine's DialogueView line by line, each line
// in its own colour; the main window's model tells it of every change
// (MainWindowModel::SetLinesViewer). Lines are never wrapped (the view
// scrolls sideways), so a line on screen is a line of the model and "<"
// removes exactly what the model removes.
#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <richedit.h>

#include <string>

#include "engine/dialogue_view.h"

namespace sobesednik::win32 {

class DialogueViewControl : public DialogueViewObserver {
 public:
  // Creates the control as child `id` of `parent`, showing the lines `model`
  // holds now. msftedit.dll must be loaded; without it the control is not
  // created, handle() is null and every call does nothing.
  DialogueViewControl(const DialogueView& model, HWND parent, int id);
  DialogueViewControl(const DialogueViewControl&) = delete;
  DialogueViewControl& operator=(const DialogueViewControl&) = delete;

  HWND handle() const { return control_; }

  void SetBackground(COLORREF colour);
  COLORREF Background() const { return background_; }

  // What the control shows: its number of lines, and a line's text (UTF-8)
  // and colour (that of its first character); "" and black out of range.
  int LineCount() const { return lines_; }
  std::string LineText(int index) const;
  COLORREF LineColour(int index) const;

  void LineAdded(const std::string& text, Rgb colour) override;
  void LineRemoved(int index) override;
  void Cleared() override;

 private:
  // The character range of line `index`, its line break excluded.
  CHARRANGE LineRange(int index) const;
  void Select(LONG from, LONG to) const;
  void Replace(const std::wstring& text) const;

  HWND control_ = nullptr;
  int lines_ = 0;
  COLORREF background_ = RGB(255, 255, 255);
};

}  // namespace sobesednik::win32
