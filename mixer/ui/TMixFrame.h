#pragma once
// The gas mixer tab's frame. So far it holds no mix project.

#include "foundation/ui/TBaseFrame.h"

class TMixFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TMixFrame(QWidget* owner = nullptr);
    ~TMixFrame() override;

    std::string GetTitle() override;
    void UpdateLanguage() override;
};
