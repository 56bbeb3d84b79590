#pragma once
// A parameter page as the parameter frame handles it: made by a maker on first use, shown, hidden by
// its own HidePage or by the plain view hide, given new texts, attached to the frame's document, and
// destroyed with the frame.

class TDocument;

class IParamPage {
public:
    virtual ~IParamPage() = default;
    // Reads the page's values from the selected instrument and shows it.
    virtual void ShowPage() = 0;
    // The page's own hide (pages that give the instruments back or stop a timer).
    virtual void HidePage() = 0;
    // The plain view hide.
    virtual void HideView() = 0;
    virtual void UpdateLanguage() = 0;
    virtual void SetDocument(TDocument* document) = 0;
};
