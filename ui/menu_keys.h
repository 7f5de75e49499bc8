#pragma once
// Who has the keyboard when the menus are in play.
class QMenuBar;

namespace tovarin::ui {

// True while `bar` or a menu has the keyboard: after Alt, F10 or an access key
// such as Alt+F, until the menus let go (Esc, a chosen item, a click elsewhere).
// Keys pressed or released then belong to the menus, not to the game.
bool MenusHaveKeyboard(const QMenuBar* bar);

// Gives `bar` the keyboard by opening its first menu, as F10 does on the desktop.
void OpenFirstMenu(QMenuBar* bar);

}  // namespace tovarin::ui
