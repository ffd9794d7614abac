// The game's system message box: a nine-part frame ("系统信息框模板", frame 0 the border,
// frame 1 the fill) with the game's title, a text, an optional picture on the left, OK or OK
// and Cancel buttons, a close button and an optional countdown that answers by itself. The
// box answers once: it sends the OK or the Cancel record its creator gave, then removes itself.
// An OK with a web address set opens it first (http and https only).
//     auto* box = new CSysMsgBox;
//     AddObject(box);
//     box->Create("确定退出?", &ok, &cancel, 10, MSGBOX_TWO_BUTTONS, "", "", "");
// Derived boxes change the measures, the drawing, the template and the title through the
// virtual slots below.
#pragma once
#include <cstdint>
#include <string>

#include "engine/event_record.h"
#include "engine_ui/dialog_frame.h"

class CanvasEntity;
class PictureButton;
class PictureEntity;

enum : int {
    MSGBOX_TWO_BUTTONS = 0x01,    // OK and Cancel, else OK only
    MSGBOX_CANCEL_AT_END = 0x04,  // the countdown ends with Cancel, else with OK
    MSGBOX_PICTURE = 0x10,        // a picture left of the text
    MSGBOX_ANIMATED = 0x20,       // the picture's frames play in a loop
};

// The commands a box sends to itself.
enum : int32_t {
    CMD_MSGBOX_TICK = 80000001,
    CMD_MSGBOX_OK = 80000002,
    CMD_MSGBOX_CANCEL = 80000003,
};

class CSysMsgBox : public DialogFrame {
public:
    CSysMsgBox() = default;

    int OnEvent(EventRecord* event) override;
    void DrawTitle() override;

    // Null records send nothing when chosen. Empty picture names take the box's own buttons.
    // Answers 1, or 0 when the frame cannot be made.
    virtual int Create(const char* text, const EventRecord* ok, const EventRecord* cancel,
                       int seconds, int style, const char* picture, const char* okPicture,
                       const char* cancelPicture);
    virtual void CreateButtons(const EventRecord* ok, const EventRecord* cancel,
                               const char* okPicture, const char* cancelPicture);
    virtual void CreateOkButton(const char* picture);
    virtual void CreateCancelButton(const char* picture);
    virtual void CreateCloseButton();
    virtual void StartCountdown(int seconds);
    virtual void DrawPicture(const char* picture);
    // Sets the text width and height and answers 1, or answers 0 for the box's own measures.
    virtual int MeasureText() { return 0; }
    virtual void DrawText();
    virtual int GetButtonHeight();
    virtual int GetTextHeight();
    virtual int GetTextWidth();
    virtual int GetCharsPerLine() { return 17; }
    virtual int GetMinLines() { return 4; }
    virtual int GetPictureWidth() { return m_pictureWidth; }
    virtual int GetSpare() { return 0; }
    virtual int GetFontSize();
    virtual int GetMargin() { return int(GetFontSize() * 1.5); }
    virtual int GetGap() { return GetFontSize(); }
    virtual std::string GetTemplateName() { return "系统信息框模板"; }
    virtual std::string GetTitleText();
    virtual void OnTick();
    virtual void OnOk();
    virtual void OnCancel();
    virtual void SetUrl(const char* url, int sign);

    int GetStyle() const { return m_style; }
    int GetSecondsLeft() const { return m_seconds; }
    const std::string& GetText() const { return m_text; }
    const std::string& GetUrl() const { return m_url; }
    int GetMeasuredTextWidth() const { return m_textWidth; }
    int GetMeasuredTextHeight() const { return m_textHeight; }
    PictureButton* GetOkButton() const { return m_okButton; }
    PictureButton* GetCancelButton() const { return m_cancelButton; }
    PictureButton* GetCloseButton() const { return m_closeButton; }
    PictureEntity* GetPictureObject() const { return m_picture; }
    CanvasEntity* GetCountdownCanvas() const { return m_countdown; }
    CanvasEntity* GetTextCanvas() const { return m_textCanvas; }

protected:
    // The client area in scene coordinates.
    plat::RECT ClientArea();
    // The text's rectangle inside the client canvas.
    int TextLeft() { return (m_pictureWidth > 0 ? GetMargin() / 2 : GetMargin()) + m_pictureWidth; }
    int TextTop() { return GetGap(); }
    // A picture button of the box sending `code` to it, with the box's sounds, over the frame.
    PictureButton* AddButton(const char* picture, int32_t code, bool enterKey);
    // A picture of the skin placed with its top left at (x, y) of the client area, over it.
    PictureEntity* AddPicture(const char* name, int x, int y, double dz);
    // Stops the running actions, sends the record and removes the box; false when it answered.
    bool Answer(const EventRecord& record);
    // The height of the text wrapped at the width in the box's font and line spacing.
    int WrappedHeight(const std::string& text, int width);
    // The seconds left, centred on the countdown canvas.
    void DrawCountdown();
    void SetTextSize(int width, int height) {
        m_textWidth = width;
        m_textHeight = height;
    }

    std::string m_text;
    int m_style = 0;
    int m_textWidth = 0;
    int m_textHeight = 0;
    int m_pictureWidth = 0;
    int m_seconds = 0;
    int m_answered = 0;
    int m_sign = 0;
    std::string m_url;
    EventRecord m_ok;
    EventRecord m_cancel;
    PictureEntity* m_picture = nullptr;
    CanvasEntity* m_textCanvas = nullptr;
    CanvasEntity* m_countdown = nullptr;
    PictureButton* m_okButton = nullptr;
    PictureButton* m_cancelButton = nullptr;
    PictureButton* m_closeButton = nullptr;
};
