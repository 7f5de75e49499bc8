#include "ui/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

namespace tovarin::ui {

bool MenusHaveKeyboard(const QMenuBar* bar) {
  // An open menu (or any other popup) takes every key until it closes; keys it does
  // not use itself, such as ← and → in a top-level menu, it passes to the menu bar.
  if (QApplication::activePopupWidget() != nullptr) return true;
  // In keyboard mode the bar holds the focus and one of its menus is highlighted.
  return bar != nullptr && QApplication::focusWidget() == bar && bar->activeAction() != nullptr;
}

void OpenFirstMenu(QMenuBar* bar) {
  const QList<QAction*> menus = bar->actions();
  if (!menus.isEmpty()) bar->setActiveAction(menus.first());
}

}  // namespace tovarin::ui
