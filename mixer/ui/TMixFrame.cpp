#include "mixer/ui/TMixFrame.h"

TMixFrame::TMixFrame(QWidget* owner) : TBaseFrame(owner) {
    setObjectName("MixFrame");
    hide();
}

TMixFrame::~TMixFrame() = default;

std::string TMixFrame::GetTitle() {
    return {};
}

void TMixFrame::UpdateLanguage() {}
