// CNoTemplateDlg and CNoTemplateDlg2: modeless dialogs without a resource. Create builds the
// dialog template in memory as its byte record, creates the pop-up from it (no parent), sends
// WM_INITDIALOG (OnInitDialog centres the dialog on the work area) and shows it. The two
// classes are twins; the charge dialog rests on the first, the web page dialog on the second.
//
// They also hold the charge frame that both web dialogs draw: the picture
// "skins\reswebcharge\charge_frame.bmp" stretched over the client area, the close button
// (id 100001, "btnChargeClose.bmp"), the page area of the web control (id 100000), the title at
// (10, 6), and a drag band of the top 18 pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/bmp_picture.h"
#include "services/dialog_template.h"
#include "services/fix_html_view.h"
#include "services/skin_dialog.h"

inline constexpr uint32_t kNoTemplateDefaultStyle = 0x90CB00C0u;
inline constexpr int kChargeCloseId = 100001;
inline constexpr int kChargeWebId = 100000;

class CNoTemplateDlg : public CSkinDialog {
public:
    CNoTemplateDlg();
    // false when the template could not be built ("Memory allocation failed!") or the window
    // not made.
    bool Create();
    // The template Create builds.
    std::vector<uint8_t> BuildTemplate() const;
    // The title drawn in the frame.
    const std::string& GetFrameTitle() const { return m_frameTitle; }

    uint32_t m_style = kNoTemplateDefaultStyle;
    int m_cx = 200, m_cy = 50;  // dialog units
    std::string m_title;

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    virtual void OnInitDialog();
    bool IsInDragBand(const plat::POINT& client) const override;
    void Paint(uint32_t* frame, int width, int height) override;

    // The charge frame: close button at x, the web control at the rectangle, the background.
    void InitChargeFrame(CFixHtmlView& web, int closeX, const plat::RECT& page);
    std::string m_frameTitle;
    BmpPicture m_back;
    plat::RECT m_page{};

private:
    bool CreateIndirect(const std::vector<uint8_t>& bytes);
};

class CNoTemplateDlg2 : public CNoTemplateDlg {};
