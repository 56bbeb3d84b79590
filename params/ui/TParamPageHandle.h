#pragma once
// A Qt page as the parameter frame's logic holds it: the frame's page table owns the handle, the
// handle owns the page. Pages without a HidePage of their own are hidden with the plain view hide.

#include "params/IParamPage.h"

class TDocument;

template <class Page> class TParamPageHandle : public IParamPage {
public:
    explicit TParamPageHandle(Page* page) : page_(page) {}
    ~TParamPageHandle() override { delete page_; }
    TParamPageHandle(const TParamPageHandle&) = delete;
    TParamPageHandle& operator=(const TParamPageHandle&) = delete;

    void ShowPage() override { page_->ShowPage(); }
    void HidePage() override {
        if constexpr (requires(Page & p) { p.HidePage(); })
            page_->HidePage();
        else
            page_->HideView();
    }
    void HideView() override { page_->HideView(); }
    void UpdateLanguage() override { page_->UpdateLanguage(); }
    void SetDocument(TDocument* document) override { page_->SetDocument(document); }

    Page* page() const { return page_; }

private:
    Page* page_;
};
