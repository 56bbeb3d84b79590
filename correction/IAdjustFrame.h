#pragma once
// What the adjust tab uses of each of its three correction frames (by hand, against reference devices,
// from the production data file). The Qt tab wraps its frames in it; tests give fakes.

class TDocLookup;

class IAdjustFrame {
public:
    virtual ~IAdjustFrame() = default;
    // Shows the frame; a frame that is visible already does nothing.
    virtual void ShowFrame() = 0;
    // Hides the frame and commits its document; nothing while hidden.
    virtual void HideFrame() = 0;
    // Whether the program may close as far as this frame is concerned (its document's save question).
    virtual bool CanClose() = 0;
    // The frame's lookup document; it lives as long as the frame.
    virtual TDocLookup* GetDocument() = 0;
    virtual void UpdateLanguage() = 0;
};
