// CWaitDialog: the modeless wait dialog of the communication thread. It shows the client's
// waiting texts over the skin's background with the animated bar under them, hides itself
// when a text's time is up, and receives the hall's replies to sign requests (kind 14), which
// it hands to the application's reply rule.
//
// The dialog is built in code as its resource laid it out: 207 x 45 dialog units at "宋体" 9
// (6 x 12 pixels per 4 x 8 units), the text (1009) at (17, 12) 174 x 18, the bar (1008) at
// (5, 32) 197 x 9, centred on the work area, hidden until a text comes. It draws in software:
// the background picture (CommDlgBK of the skin) stretched, or the button face, the text with
// the engine's font renderer, then the bar; each drawing is presented whole.
//
// Only the communication thread uses it; other threads post to that thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/font_renderer.h"
#include "framework/bmp_picture.h"
#include "framework/wait_bar.h"
#include "platform/window.h"

// Sent to the dialog: wParam is a heap copy of the skin ini's path, which the dialog frees.
inline constexpr plat::UINT WM_WAIT_DLG_SKIN = 34228;

class CWaitDialog : public plat::Window {
public:
    static constexpr plat::UINT IDD = 142;
    static constexpr plat::UINT IDC_TEXT = 1009;
    static constexpr plat::UINT IDC_BAR = 1008;
    static constexpr plat::UINT_PTR kHideTimerId = 100;
    static constexpr plat::UINT kBarPeriodMs = 200;
    static constexpr int kFontSize = 12;  // "宋体" 9 points
    static constexpr COLORREF kButtonFace = RGB(240, 240, 240);
    static constexpr COLORREF kTextColor = RGB(0, 0, 0);

    // Dialog units to pixels, rounded as dialogs map their templates.
    static plat::RECT MapDialogRect(int x, int y, int cx, int cy);

    // Makes the dialog hidden, with its text and bar, and loads the skin of the application
    // (CGameApp::GetSkinIniPath); owner is kept for the thread's hidden window.
    bool Create(plat::HWND owner);
    // Shows the text; seconds above 0 hide it then (a text without seconds leaves a running
    // hide timer alone).
    void ShowText(const std::string& text, int seconds);
    void Hide();

    // Reads the skin: the background picture and the bar's colours.
    void OnSkin(const std::string& skinIniPath);
    // Draws the whole dialog and presents it while it is shown.
    void Render();

    CWaitBar& GetBar() { return m_bar; }
    std::string GetText() const;
    const std::string& GetSkinPath() const { return m_skinPath; }
    bool HasBackground() const { return !m_back.IsEmpty(); }
    plat::UINT_PTR GetHideTimer() const { return m_hideTimer; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void OnInitDialog();
    void OnShowWindow(bool shown);
    void OnTimer(plat::UINT_PTR id);
    void OnDestroy();
    void DrawBackground(uint32_t* frame, int width, int height) const;
    void DrawText(uint32_t* frame, int width, int height);
    bool LoadBackground(const std::string& path);

    CWaitBar m_bar;
    plat::HWND m_text = 0;
    plat::HWND m_owner = 0;
    std::string m_skinPath;
    plat::UINT_PTR m_hideTimer = 0;
    FontRenderer m_font;
    // The background picture as pixels, rows top to bottom.
    BmpPicture m_back;
    std::vector<uint32_t> m_frame;
};
