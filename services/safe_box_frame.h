// The common ground of the safe-box dialogs: a DialogFrame on frames 0 and 1 of "系统信息框模板"
// with its title in 宋体 12 at (5, 6), captioned buttons on a picture that send their command to
// the dialog itself, the title close button, an OK and Cancel pair under the body, and the
// application's notices (10 s, face "pnf打牌"; flags 48 for a notice, 53 for a question).
//
//     class CMyDlg : public CSafeBoxFrame { ... };
//     CreateFrame(260, 190, "标题");
//     CanvasEntity* body = BuildInsetContent(30);
//     CreateOkCancel(CMD_OK, CMD_CANCEL);
//     Notice("文字", CMD_AFTER_OK);      // OK sends CMD_AFTER_OK to this dialog
#pragma once
#include <cstdint>
#include <string>

#include "engine_ui/dialog_frame.h"

class CanvasEntity;
class PictureButton;

class CSafeBoxFrame : public DialogFrame {
public:
    void DrawTitle() override;
    // Hides the dialog.
    virtual void Close();

    // The amount a box's text gives: its leading decimal number, 0 when it has none.
    static int32_t AmountOf(const std::string& text);

protected:
    // Frame and fill from the template, the client size and the title; 0 without canvases.
    int CreateFrame(int clientWidth, int clientHeight, const char* title);
    // A canvas of the client rectangle grown by `grow` pixels in width and height (negative
    // shrinks it), centred on the client area, colour key 0xff00ff; it becomes the content.
    CanvasEntity* BuildContent(int grow);
    // Adds a child the way every part of the dialog is added: LINK_PART, just above the dialog.
    void AddPart(EntityBase* child);
    // A button on the picture, centred at (x, y), sending code to the dialog; the caption in
    // 宋体 12 unless empty.
    PictureButton* AddButton(const char* picture, const char* caption, int32_t code, double x,
                             double y);
    // The title close button, its right edge 7 px inside the frame's, its top 1 px below.
    PictureButton* AddCloseButton(int32_t code);
    // "确定" and "取消" on "系统通知框_按钮", centred 24 px apart on one line at 9/10 of the
    // client height plus 2; the close button sends the cancel code too.
    void CreateOkCancel(int32_t okCode, int32_t cancelCode);
    // Centres the object in the engine view and invalidates it.
    void CentreInView(EntityBase* object);
    // The application's message box; a non-zero okCode is sent to this dialog on OK.
    void Notice(const std::string& text, int32_t okCode = 0);
    void Question(const std::string& text, int32_t okCode);
    // Sends the command to the object of that name; nothing when there is none.
    void SendToNamed(const char* name, int32_t code);
    // Whether the event is one of this dialog's own commands.
    bool IsOwnCommand(const EventRecord* event) const;

private:
    void ShowBox(const std::string& text, int32_t okCode, int flags);
};

// The wait text of the application shown while it lives (the requests' bracket).
class SafeBoxWaitText {
public:
    explicit SafeBoxWaitText(const char* text);
    ~SafeBoxWaitText();
    SafeBoxWaitText(const SafeBoxWaitText&) = delete;
    SafeBoxWaitText& operator=(const SafeBoxWaitText&) = delete;

private:
    std::string m_text;
};
