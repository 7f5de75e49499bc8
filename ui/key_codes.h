#pragma once
// Qt's keys as the game knows them: virtual-key codes and the shift-state mask.
#include <Qt>

namespace tovarin::ui {

// The virtual-key code of a Qt key, 0 for keys without one.
int VirtualKeyOf(int qtKey);
// Shift 1, Ctrl 2, Alt 4.
int ShiftStateOf(Qt::KeyboardModifiers modifiers);

}  // namespace tovarin::ui
