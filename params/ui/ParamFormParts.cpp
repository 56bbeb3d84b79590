/*
 * Builds the parameter forms' frames and labels as children of the given parent at fixed geometry,
 * and shows a model value in an edit field with the model's colour as its background.
 */
#include "params/ui/ParamFormParts.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace paramform {

QColor FormColour(int value) {
    // For example 0x80FF00 gives red 0, green 255 and blue 128.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    box->setGeometry(x, y, width, height);
    return box;
}

QLabel* NewLabel(QWidget* parent, const char* name, int x, int y, int width) {
    auto* text = new QLabel(parent);
    text->setObjectName(name);
    text->setGeometry(x, y, width, 20);
    return text;
}

void ShowField(QLineEdit* field, const std::string& text, int colour) {
    if (field->text().toStdString() != text)
        field->setText(qs(text));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, FormColour(colour));
    field->setPalette(palette);
}

} // namespace paramform
