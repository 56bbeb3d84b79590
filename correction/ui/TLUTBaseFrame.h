#pragma once
// The adjust tab's frame. So far it holds no correction frames and no document, so closing is always allowed.

#include "foundation/ui/TBaseFrame.h"

class TLUTBaseFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TLUTBaseFrame(QWidget* owner = nullptr);
    ~TLUTBaseFrame() override;

    std::string GetTitle() override;
    void UpdateLanguage() override;
};
