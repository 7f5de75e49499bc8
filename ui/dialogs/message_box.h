#pragma once
// The program's message boxes, built from a style value as the game passes it.
#include <QMessageBox>
#include <memory>

namespace tovarin::ui {

// A message box titled "Tovarin v1.0" with `text` as plain text and the buttons,
// icon and default button that `style` asks for; `details` (if any) goes into an
// expandable details section. A key held since before the box was made does
// nothing in it.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, int style,
                                            const QString& details = {});

// The answer code (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No) of the
// button that closed `box`.
int AnswerCode(const QMessageBox& box);

}  // namespace tovarin::ui
