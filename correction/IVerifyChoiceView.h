#pragma once
// What the verification logic needs of the production-file frame: a repaint of the data-set choice
// box from the model, the date and operator fields, the four action buttons and the save button.

#include <string>

class IVerifyChoiceView {
public:
    virtual ~IVerifyChoiceView() = default;
    // The box's items, selection, enabled state and text changed (CVerifyChoiceLogic's model).
    virtual void ChoiceChanged() = 0;
    virtual void SetDate(const std::string& text) = 0;
    virtual std::string OperatorName() const = 0;
    // The button word of the four actions (CLutKorrekturLogic's bits).
    virtual void ApplyButtonState(int state) = 0;
    virtual void SetSaveVisible(bool visible) = 0;
};
