// Centring a window on its screen.
#include "window/qt/centre_on_screen.h"

#include <QScreen>
#include <QWidget>

namespace sobesednik {

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace sobesednik
