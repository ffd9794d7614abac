// CHallLink: a link met in an embedded page, with the hall's private schemes: "kqzold:" opens
// the page in the same control, "kqznew:" in the system browser, "kqzapp:" carries commands for
// the hall or for the window that hosts the page. Scheme tests ignore case.
//
// A link travels with WM_WEB_LINK (wParam) to the control that met it or to its parent; the
// receiver owns it (wrap it in a unique_ptr), the sender frees it when the post fails.
//
// Signing: Open appends the user's id and sign only when the address passes the hall's white
// list (GetAdvertDomainFile), whatever the control's filter, so that a page cannot make the
// client send them to a host of its choice; an unlisted address is opened unsigned.
#pragma once
#include <string>

#include "platform/window.h"

class CFixHtmlView;

inline constexpr plat::UINT WM_WEB_LINK = 0x85B9;

class CHallLink {
public:
    CHallLink(std::string url, CFixHtmlView* owner);
    virtual ~CHallLink() = default;

    virtual int IsOldScheme() const;
    virtual int IsNewScheme() const;
    virtual int IsAboutBlank() const;
    virtual int IsHttp() const;
    virtual int IsAppScheme() const;
    // 1 when this is a hall link and has been dealt with, 0 when the browser goes on. The
    // "kqzold:" and "kqznew:" links are posted to the owner control (see IsPosted).
    virtual int Handle();
    // Opens a "kqzold:" or "kqznew:" link; 1.
    virtual int Open();
    // "http" followed by the URL from its first ':' on.
    virtual std::string ToHttpUrl() const;

    // The whole URL equals "kqzapp://<word>/" (any case).
    bool IsAppCommand(const char* word) const;
    bool IsMemberClose() const { return IsAppCommand("memberclose"); }
    // Handle posted the link: it belongs to the receiver now.
    bool IsPosted() const { return m_posted; }
    const std::string& GetUrl() const { return m_url; }
    CFixHtmlView* GetOwner() const { return m_owner; }

private:
    bool HasScheme(const char* scheme) const;

    std::string m_url;
    CFixHtmlView* m_owner;
    bool m_posted = false;
};
