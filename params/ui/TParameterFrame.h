#pragma once
// The parameter tab's frame. So far it holds no pages, only the alarm picture that the main window
// borrows for the device grid.

#include "foundation/ui/TBaseFrame.h"

class QLabel;

class TParameterFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TParameterFrame(QWidget* owner = nullptr);
    ~TParameterFrame() override;

    std::string GetTitle() override;
    void UpdateLanguage() override;

    // The alarm mark (Resources/Images/red.bmp), hidden; only its picture is used.
    QLabel* ImageAlarmOn = nullptr;
};
