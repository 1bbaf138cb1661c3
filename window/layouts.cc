// The windows' layouts: one table per window, in the order of its enum.
#include "window/layouts.h"

namespace sobesednik {
namespace {

constexpr int kInWindow = -1;
constexpr int kInViewFrame = static_cast<int>(MainControl::kViewFrame);
constexpr int kInInputFrame = static_cast<int>(MainControl::kInputFrame);
constexpr int kInPathBox = static_cast<int>(EditorControl::kPathBox);
constexpr int kInIntervalBox = static_cast<int>(EditorControl::kIntervalBox);

constexpr std::array<ControlLayout, kMainControls> kMainLayout{{
    {"viewFrame", kInWindow, {0, 0, 588, 313}, "", "", "", FocusPolicy::kNone},
    {"dialogueView",
     kInViewFrame,
     {3, 5, 581, 305},
     "",
     "Поле для отображения диалога",
     "Диалог",
     FocusPolicy::kClick},
    {"inputFrame", kInWindow, {0, 312, 585, 30}, "", "", "", FocusPolicy::kNone},
    {"input",
     kInInputFrame,
     {3, 5, 462, 21},
     "",
     "Поле для ввода фразы пользователя",
     "Ваша фраза",
     FocusPolicy::kAlways},
    {"undo", kInInputFrame, {466, 5, 27, 22}, "<", "Отмена", "Отмена", FocusPolicy::kTab},
    {"say",
     kInInputFrame,
     {493, 5, 89, 22},
     "Сказать",
     "Кнопка отправки текста (Альтернатива клавиша: <INSERT>)",
     "Сказать",
     FocusPolicy::kTab},
    {"statusBar",
     kInWindow,
     {0, kMainClientSize.height - 19, kMainClientSize.width, 19},
     "",
     "Индикатор",
     "Индикатор",
     FocusPolicy::kNone},
}};

constexpr std::array<ControlLayout, kEditorControls> kEditorLayout{{
    {"bevel",
     kInWindow,
     {0, 0, kEditorClientSize.width, kEditorClientSize.height},
     "",
     "",
     "",
     FocusPolicy::kNone},
    {"pathBox", kInWindow, {8, 8, 185, 57}, "Путь файла:", "", "", FocusPolicy::kNone},
    {"path", kInPathBox, {8, 24, 169, 21}, "", "", "Путь файла", FocusPolicy::kAlways},
    {"intervalBox", kInWindow, {200, 8, 97, 57}, "Интервал (сек.):", "", "", FocusPolicy::kNone},
    {"interval", kInIntervalBox, {8, 24, 81, 22}, "", "", "Интервал", FocusPolicy::kAlways},
    {"ok", kInWindow, {72, 72, 75, 25}, "Хорошо", "", "Хорошо", FocusPolicy::kTab},
    {"cancel", kInWindow, {157, 72, 75, 25}, "Отмена", "", "Отмена", FocusPolicy::kTab},
}};

// A control's place in the window: its box moved by those of its frames.
template <std::size_t N>
Box InWindow(const std::array<ControlLayout, N>& table, std::size_t index) {
  // Starts from the control's place in its own frame; with a frame of kInWindow the loop below
  // does not run and this box is returned unchanged.
  Box box = table[index].box;
  // Each step goes one frame outward by following the frame's own frame index. The walk stops only
  // at a row whose frame is kInWindow, so every chain of frames in a table must end at such a row.
  for (int frame = table[index].frame; frame != kInWindow;
       frame = table[static_cast<std::size_t>(frame)].frame) {
    const Box& around = table[static_cast<std::size_t>(frame)].box;
    // Each enclosing frame adds its top-left corner. For example, "input" at (3, 5) inside
    // "inputFrame" at (0, 312) comes out at (3, 317) in the client area.
    box = box.MovedBy(around.x, around.y);
  }
  return box;
}

}  // namespace

// The enum value is used directly as the row index, because both tables hold one row per
// enumerator in enum order (seven each).
const ControlLayout& LayoutOf(MainControl control) {
  return kMainLayout[static_cast<std::size_t>(control)];
}

// LayoutOf(control).box is relative to the control's frame, while this box is relative to the
// client area below the menu bar.
Box BoxInWindow(MainControl control) {
  return InWindow(kMainLayout, static_cast<std::size_t>(control));
}

const ControlLayout& LayoutOf(EditorControl control) {
  return kEditorLayout[static_cast<std::size_t>(control)];
}

// For example, "path" at (8, 24) inside "pathBox" at (8, 8) comes out at (16, 32) in the editor.
Box BoxInWindow(EditorControl control) {
  return InWindow(kEditorLayout, static_cast<std::size_t>(control));
}

}  // namespace sobesednik
