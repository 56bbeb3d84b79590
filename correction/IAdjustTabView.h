#pragma once
// What the adjust tab's logic needs of its form: making and deleting the three correction frames,
// the plain tab show and hide, a repaint of the five mode buttons and their markers from the model,
// and the scheme picture (the frames' set-point check boxes change it through the same interface).

#include "correction/IAdjustSchemePicture.h"

class IAdjustFrame;

class IAdjustTabView : public IAdjustSchemePicture {
public:
    enum class EFrame { Reference, Hand, ProductionFile };

    // The frame, hidden, owned by the tab; valid until DeleteFrame.
    virtual IAdjustFrame* CreateFrame(EFrame frame) = 0;
    virtual void DeleteFrame(EFrame frame) = 0;
    virtual bool FrameVisible() const = 0;
    virtual void ShowFrameBase() = 0;
    virtual void HideFrameBase() = 0;
    virtual void ModelChanged() = 0;
    // No picture (the production-file mode).
    virtual void ClearSchemePicture() = 0;
};
