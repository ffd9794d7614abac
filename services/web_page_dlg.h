// CWebPageDlg: any page (address, query and title) in a template-less pop-up with the charge
// frame, centred on the main window. The page area is 454 x 400 unless SetSize changes it.
#pragma once
#include <string>

#include "services/hall_link_html_ctrl.h"
#include "services/no_template_dlg.h"

class CWebPageDlg : public CNoTemplateDlg2 {
public:
    CWebPageDlg();
    // Each value is taken only when above 0.
    void SetSize(int width, int height);
    // false when the URL is empty; otherwise keeps the texts and creates the dialog.
    bool Open(const std::string& title, const std::string& url, const std::string& query);
    CWebDlgHtmlCtrl& GetWebControl() { return m_web; }
    int GetPageWidth() const { return m_width; }
    int GetPageHeight() const { return m_height; }

protected:
    void OnInitDialog() override;

private:
    CWebDlgHtmlCtrl m_web;
    std::string m_url, m_query;
    int m_width = 454, m_height = 400;
};
