#include "pressure/ui/TFormPressureControllerForm.h"

TFormPressureControllerForm::TFormPressureControllerForm(QWidget* owner) : QDialog(owner) {
    setObjectName("FormPressureControllerForm");
    hide();
}

TFormPressureControllerForm::~TFormPressureControllerForm() = default;
