#include "ui/desktop_style.h"

#include <QStyleOptionMenuItem>
#include <QWidget>

namespace tovarin::ui {

namespace {

// The pictures some styles put on OK, Cancel, Yes, No and the like.
bool IsButtonPicture(QStyle::StandardPixmap icon) {
  switch (icon) {
    case QStyle::SP_DialogOkButton:
    case QStyle::SP_DialogCancelButton:
    case QStyle::SP_DialogHelpButton:
    case QStyle::SP_DialogOpenButton:
    case QStyle::SP_DialogSaveButton:
    case QStyle::SP_DialogCloseButton:
    case QStyle::SP_DialogApplyButton:
    case QStyle::SP_DialogResetButton:
    case QStyle::SP_DialogDiscardButton:
    case QStyle::SP_DialogYesButton:
    case QStyle::SP_DialogNoButton:
    case QStyle::SP_DialogYesToAllButton:
    case QStyle::SP_DialogNoToAllButton:
    case QStyle::SP_DialogSaveAllButton:
    case QStyle::SP_DialogAbortButton:
    case QStyle::SP_DialogRetryButton:
    case QStyle::SP_DialogIgnoreButton:
    case QStyle::SP_RestoreDefaultsButton:
      return true;
    default:
      return false;
  }
}

}  // namespace

DesktopStyle::DesktopStyle(QStyle* base) : QProxyStyle(base) {}

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
  switch (hint) {
    // Buttons carry their words only, as on the desktop the game was made for.
    case SH_DialogButtonBox_ButtonsHaveIcons:
      return 0;
    // Alt alone puts the menu bar under the keyboard; the arrows then walk the menus.
    case SH_MenuBar_AltKeyNavigation:
      return 1;
    // Access keys are underlined at all times, as the captions' "(&F)" expect.
    case SH_UnderlineShortcut:
      return 1;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

void DesktopStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  // After Alt or F10 the chosen menu is shown highlighted even before it drops down,
  // so the player sees where the arrows are; some styles only mark it once it is open.
  if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() && (option->state & State_Selected)) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
      QStyleOptionMenuItem selected = *item;
      selected.state |= State_Sunken;
      QProxyStyle::drawControl(element, &selected, painter, widget);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

QIcon DesktopStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (IsButtonPicture(icon)) return {};
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace tovarin::ui
