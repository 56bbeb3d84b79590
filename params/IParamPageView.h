#pragma once
// What a page's logic needs of its form: show the page with the values its model holds, and hear of
// a model change that no forwarded event caused (a balloon that closed). The Qt page implements it;
// tests use a fake.

class IParamPageView {
public:
    virtual ~IParamPageView() = default;
    // Shows the page with the model's values and the page's texts.
    virtual void ShowPageView() = 0;
    virtual void ModelChanged() {}
};
