#pragma once
// The style every window of the program is drawn with: the platform's own style,
// with the habits of the Japanese desktop the game was made for.
#include <QProxyStyle>

namespace tovarin::ui {

class DesktopStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Wraps `base` (the application's default style when null); takes ownership of it.
  explicit DesktopStyle(QStyle* base = nullptr);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace tovarin::ui
