// A spectator's request to see the local player's cards: a notice box ("系统通知框模板", no
// title, no close button) with the requester's picture on its plate, the request line in bold
// with the name in red over two rules, and the buttons "同意" (OK: agree) and "拒绝" (Cancel:
// refuse).
//     auto* box = new CLookCardRequestBox;
//     AddObject(box);
//     box->Show(name, "Character1Type2", &agree, &refuse);
#pragma once
#include <string>

#include "side_panel/sys_msg_box.h"

class CLookCardRequestBox : public CSysMsgBox {
public:
    CLookCardRequestBox() = default;

    using CSysMsgBox::Show;  // the entity's, beside the request's
    virtual int Show(const char* requester, const char* picture, const EventRecord* ok,
                     const EventRecord* cancel);

    void CreateCloseButton() override {}
    void DrawPicture(const char* picture) override;
    int MeasureText() override;
    void DrawText() override;
    std::string GetTemplateName() override { return "系统通知框模板"; }
    std::string GetTitleText() override { return std::string(); }

protected:
    static constexpr int kNoticeStyle = MSGBOX_TWO_BUTTONS | MSGBOX_CANCEL_AT_END | MSGBOX_PICTURE;
    // fs × max((name length + 10) / 2, 12): a long name widens the box.
    int NoticeTextWidth() const;
    // The request line and the two rules under it.
    void DrawRequestLine();
    // The line for the requester with the action text after the name.
    static std::string RequestLine(const char* requester, const char* action);

    int m_nameLength = 0;
};
