#pragma once
// Form3, the About box.
#include "ui/dialogs/dialog_parts.h"

namespace tovarin::ui {

inline constexpr const char* kCreditLine = "© 2026 Tovarin 開発室";

class AboutBox : public OkOnlyDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

// The night-sky picture, or a blank one should it fail to load.
QPixmap NightSkyPicture();

}  // namespace tovarin::ui
