#pragma once
// What the parameter frame's logic needs of its form: whether it is visible, the plain frame show
// and hide, a repaint of the buttons, grey images, button panel and active sheet from the model, and
// the chosen page put on the screen before it reads its values and given the keyboard after.

class IParameterFrameView {
public:
    virtual ~IParameterFrameView() = default;
    virtual bool FrameVisible() const = 0;
    virtual void ShowFrameBase() = 0;
    virtual void HideFrameBase() = 0;
    // Shows the model's state now (also in the middle of an operation: the busy bracket).
    virtual void ModelChanged() = 0;
    // The page of the id is chosen and about to read its values (which may take seconds without a
    // frame painted): the screen shows it now, with its button pressed.
    virtual void PageOpening(int /*id*/) {}
    // The page of the id shows its values: keys typed while it read them reach its first entry field.
    virtual void PageOpened(int /*id*/) {}
};
