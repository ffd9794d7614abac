// What the frame needs of the side panel's advert bar: its page is a real window laid over the
// scene's drawing, so the scene hides it while it moves things under it or shows its own
// pop-ups there, and shows it again afterwards; the frame window starts the page once the scene
// is laid out (NavigateAdvert). The bar ("AdvertBar") implements it; the framework never
// includes the side panel.
//     auto* advert = dynamic_cast<CAdvertWebWindow*>(FindObject("AdvertBar"));
//     const bool shown = advert && advert->IsAdvertShown();
//     if (shown) advert->HideWebView();
//     ...
//     if (shown) advert->ShowWebView();
#pragma once

class CAdvertWebWindow {
public:
    virtual ~CAdvertWebWindow() = default;
    // The advert page, or the shop's host offline.
    virtual void NavigateAdvert() = 0;
    // 1 while the page's tab is visible and current.
    virtual int IsAdvertShown() = 0;
    virtual void HideWebView() = 0;
    // Shows the page again, only while its tab is visible and current.
    virtual void ShowWebView() = 0;
};
