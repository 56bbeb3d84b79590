#pragma once
// The data-logger tab's frame. So far it hosts no logger project: nothing records, so closing is always
// allowed and the run state is always 2 (stopped).

#include "foundation/ui/TBaseFrame.h"

class TDataloggerFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TDataloggerFrame(QWidget* owner = nullptr);
    ~TDataloggerFrame() override;

    std::string GetTitle() override;
    void UpdateLanguage() override;
    // 1 recording, 2 stopped, 3 paused; 2 while the frame hosts no project view.
    int GetRunState() const { return 2; }
};
