#include "logger/ui/TDataloggerFrame.h"

TDataloggerFrame::TDataloggerFrame(QWidget* owner) : TBaseFrame(owner) {
    setObjectName("DataloggerFrame");
    hide();
}

TDataloggerFrame::~TDataloggerFrame() = default;

std::string TDataloggerFrame::GetTitle() {
    return {};
}

void TDataloggerFrame::UpdateLanguage() {}
