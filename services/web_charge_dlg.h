// CWebChargeDlg: the charge page in a template-less pop-up, reached through an address signed
// for the user: the hall's sign, the time and an MD5 over the parameters and the signing
// constant of keys.ini (GetUrlSigningConstant).
//
// Using it: keep one object, Open(base URL, amount) each time; a closed dialog opens again.
#pragma once
#include <cstdint>
#include <string>

#include "services/hall_link_html_ctrl.h"
#include "services/no_template_dlg.h"

inline constexpr int kChargeGameId = 686;

// The signed charge address for the base URL (the hall's answer is the sign, percent-encoded).
std::string MakeChargeUrl(const std::string& baseUrl, int hallId, int userId,
                          const std::string& sign, int64_t unixTime, const std::string& constant,
                          int amount);

class CWebChargeDlg : public CNoTemplateDlg {
public:
    CWebChargeDlg();
    // false for an empty URL, and without the signing constant (the log says so); otherwise
    // keeps both and creates the dialog.
    bool Open(const std::string& url, int amount);
    CWebChargeHtmlCtrl& GetWebControl() { return m_web; }

protected:
    void OnInitDialog() override;

private:
    CWebChargeHtmlCtrl m_web;
    std::string m_url;
    int m_amount = 0;
    std::string m_signKey;
};
