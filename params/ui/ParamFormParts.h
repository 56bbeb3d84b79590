#pragma once
// What the parameter pages build their forms from and show their values with: a titled frame and a
// label at a fixed place, and an edit field showing the model's text on the model's background.

#include <QString>

#include <string>

class QColor;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace paramform {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A colour as the page models keep it: red in the lowest byte, then green, then blue.
QColor FormColour(int value);

QGroupBox* NewGroupBox(QWidget* parent, const char* name, int x, int y, int width, int height);
// One line high.
QLabel* NewLabel(QWidget* parent, const char* name, int x, int y, int width);

// The text only when it changed, so the cursor of a field being typed in stays where it is; the
// background always.
void ShowField(QLineEdit* field, const std::string& text, int colour);

} // namespace paramform
