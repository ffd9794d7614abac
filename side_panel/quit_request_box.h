// Another player's request to force-quit, with his reason: the look-card box's notice look with
// the reason under the rules, and a countdown that shows no number and refuses the request
// when it runs out.
//     box->Show(name, reason, picture, &agree, &refuse, 30);
#pragma once
#include <string>

#include "side_panel/look_card_request_box.h"

class CQuitRequestBox : public CLookCardRequestBox {
public:
    CQuitRequestBox() = default;

    using CSysMsgBox::Show;  // the entity's, beside the request's
    virtual int Show(const char* requester, const char* reason, const char* picture,
                     const EventRecord* ok, const EventRecord* cancel, int seconds);

    void StartCountdown(int seconds) override;
    int MeasureText() override;
    void DrawText() override;

    const std::string& GetReason() const { return m_reason; }

private:
    std::string m_reason;
};
