#pragma once
// What the parameter frame's logic needs of its form: whether it is visible, the plain frame show
// and hide, and a repaint of the buttons, grey images, button panel and active sheet from the model.

class IParameterFrameView {
public:
    virtual ~IParameterFrameView() = default;
    virtual bool FrameVisible() const = 0;
    virtual void ShowFrameBase() = 0;
    virtual void HideFrameBase() = 0;
    // Shows the model's state now (also in the middle of an operation: the busy bracket).
    virtual void ModelChanged() = 0;
};
