#include "correction/ui/TLUTBaseFrame.h"

TLUTBaseFrame::TLUTBaseFrame(QWidget* owner) : TBaseFrame(owner) {
    setObjectName("LUTBaseFrame");
    hide();
}

TLUTBaseFrame::~TLUTBaseFrame() = default;

std::string TLUTBaseFrame::GetTitle() {
    return {};
}

void TLUTBaseFrame::UpdateLanguage() {}
