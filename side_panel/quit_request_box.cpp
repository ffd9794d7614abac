// The quit request: the reason measured and drawn under the request line, the silent countdown.
#include "side_panel/quit_request_box.h"

#include <cstring>

#include "engine/canvas_entity.h"

// Builds the request with an agree and a refuse button and keeps the reason for measuring and
// drawing. m_reason is filled before Create, so both have it whenever the box calls them.
// MeasureText reserves two font heights above the wrapped reason, and DrawText starts the reason
// at that same offset; the two must change together.
int CQuitRequestBox::Show(const char* requester, const char* reason, const char* picture,
                          const EventRecord* ok, const EventRecord* cancel, int seconds) {
    m_nameLength = requester ? int(std::strlen(requester)) : 0;
    m_reason = reason ? reason : "";
    return Create(RequestLine(requester, "请求退出!").c_str(), ok, cancel, seconds, kNoticeStyle,
                  picture, "同意", "拒绝");
}

int CQuitRequestBox::MeasureText() {
    const int width = NoticeTextWidth();
    SetTextSize(width, WrappedHeight(m_reason, width) + GetFontSize() * 2);
    return 1;
}

void CQuitRequestBox::DrawText() {
    DrawRequestLine();
    CanvasEntity* canvas = GetTextCanvas();
    if (!canvas) return;
    if (!m_reason.empty()) canvas->DrawTextAt(0, GetFontSize() * 2, m_reason.c_str());
    canvas->Invalidate();
}

void CQuitRequestBox::StartCountdown(int seconds) {
    // Zero or negative seconds start no countdown and leave m_seconds as it was.
    if (seconds <= 0) return;
    m_seconds = seconds;
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_MSGBOX_TICK, 0, 0);
    ActionRepeatEvent(1000, seconds + 3, &tick);
}
