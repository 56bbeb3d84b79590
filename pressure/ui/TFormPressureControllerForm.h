#pragma once
// The pressure controller's window, created hidden at start-up beside the main window. So far it
// shows nothing.

#include <QDialog>

class TFormPressureControllerForm : public QDialog {
    Q_OBJECT
public:
    explicit TFormPressureControllerForm(QWidget* owner = nullptr);
    ~TFormPressureControllerForm() override;
};
