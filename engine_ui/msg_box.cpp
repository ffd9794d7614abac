// The engine message box: buttons, countdown, the one answer and the fading close.
#include "engine_ui/msg_box.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine_ui/control_input.h"
#include "engine_ui/text_button.h"

namespace {

// The links of the countdown to the OK button it stands beside.
constexpr uint32_t kCountdownLink = LINK_ANGLE | LINK_INVALIDATE | LINK_SIZE | LINK_Z | LINK_MOVE;

class MsgBoxMaker : public MessageBoxMaker {
public:
    bool MakeMessageBox(EntityBase* creator, int width, int height, const EventRecord* ok,
                        const EventRecord* cancel, int seconds, MessageBoxParts* out) override {
        auto* box = new MsgBox;
        creator->AddObject(box);
        // A box that was not registered has no other owner and is deleted directly. Once it is
        // registered, a failed Create has to take it out through the object module by its id
        // instead.
        if (!box->IsRegistered()) {
            delete box;
            return false;
        }
        out->frame = box->Create(width, height, ok, cancel, seconds);
        if (!out->frame) {
            box->GetObjectModule()->RemoveObject(box->GetId());
            return false;
        }
        out->box = box;
        out->ok = box->GetOkButton();
        out->cancel = box->GetCancelButton();
        out->countdown = box->GetCountdownCanvas();
        return true;
    }
};

}  // namespace

void InstallMessageBoxes(ObjectModule* objects) {
    if (objects) objects->SetMessageBoxMaker(std::make_unique<MsgBoxMaker>());
}

// The button's click goes to the box itself under the given code, not to the creator. That way
// each choice passes through OnEvent and Answer, which let only the first one out.
TextButton* MsgBox::AddButton(const char* caption, int32_t code, uint32_t background) {
    auto* button = new TextButton;
    AddObject(button);
    EventRecord click;
    MakeEventRecord(&click, GetId(), code, 0, 0);
    button->Create(caption, 80, 30, 18, background, 0x000000, &click);
    button->SetZ(GetZ() + 0.001);
    AddChild(button, LINK_PART_NOSCALE);
    return button;
}

CanvasEntity* MsgBox::Create(int width, int height, const EventRecord* ok,
                             const EventRecord* cancel, int seconds) {
    const uint32_t background = uint32_t(GetIntSetting(CFG_SPARE_COLOR));
    m_frame = CreateCanvas(width, height, 0xff00ff);
    if (!m_frame) return nullptr;
    Attach(m_frame, LINK_PART);
    if (ok) {
        m_ok = AddButton("确定", EVT_MSGBOX_OK, background);
        // The record is kept by value, so the caller's own record need not outlive this call.
        m_okMessage = *ok;
    }
    if (cancel) {
        m_cancel = AddButton("取消", EVT_MSGBOX_CANCEL, background);
        m_cancelMessage = *cancel;
    }
    m_frame->BindEventTo(EVT_DRAG, GetId(), EVT_DRAGMOVE, 0, 0);
    m_frame->Enable(true);
    if (seconds > 0) {
        // The cap keeps the display to two digits: 150 starts at 99. With 0 or less no countdown
        // canvas is made, and so no tick is ever scheduled.
        m_secondsLeft = std::min(seconds, 99);
        m_countdown = CreateCanvas(40, 20, 0xff00ff);
    }
    if (m_countdown) {
        // The buttons lie 0.001 above the box, so 0.002 puts the digits in front of them.
        m_countdown->SetZ(GetZ() + 0.002);
        m_countdown->Show();
        m_countdown->Invalidate();
        if (m_ok) {
            // Half of each width plus a gap of 5 sets the digits beside the button: for a button
            // 80 wide and a canvas 40 wide, 40 + 20 + 5 = 65 to the right of the button's x.
            const double x = m_ok->GetX() + int(m_ok->GetCanvas()->GetWidth()) / 2 +
                             m_countdown->GetWidth() / 2 + 5;
            m_countdown->MoveTo(x, m_ok->GetY());
            // The buttons are placed after Create has returned, so the countdown is tied to the OK
            // button and moves along with it. Without this link it would stay where it was first
            // put.
            m_ok->AddChild(m_countdown, kCountdownLink);
        }
        AddChild(m_countdown, LINK_PART_NOSCALE);
        DrawCountdown();
        EventRecord tick;
        MakeEventRecord(&tick, GetId(), EVT_MSGBOX_TICK, 0, 0);
        // Only one tick is pending at a time; handling it schedules the next. The handle is kept
        // so that Close can stop the one still waiting.
        m_tick = ActionDelay(1000, &tick);
    }
    SetTopmost();
    BringToFront();
    Invalidate();
    return m_frame;
}

void MsgBox::DrawCountdown() {
    if (!m_countdown) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", m_secondsLeft);
    m_countdown->SetFont(20, 400, "宋体");
    m_countdown->SetPen(0xffffff, 1.0);
    m_countdown->Clear();
    m_countdown->DrawTextAt(0, 0, digits);
    m_countdown->Invalidate();
}

void MsgBox::Close() {
    // m_tick holds a started action only when there is a countdown canvas, hence the test.
    if (m_countdown) StopAction(m_tick);
    // A fade-in still running would hold the box up against the fade-out for ever.
    StopActions(GetId());
    // The group puts the removal in a second step after the fade. Outside it the box could go
    // before the fade had been seen.
    BeginGroup();
    ActionFadeTo(this, -0.1, 0.0, 0, nullptr);
    NextGroup();
    ActionRemove(this, nullptr);
    EndGroup();
}

bool MsgBox::Answer(const EventRecord& message) {
    if (m_answered) return false;
    // Set before the message is posted and never reset, so a button pressed during the fade, or a
    // tick arriving then, finds the box already answered.
    m_answered = true;
    PostEvent(&message);
    Close();
    return true;
}

int MsgBox::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case EVT_MSGBOX_OK:
            Answer(m_okMessage);
            return 0;
        case EVT_MSGBOX_CANCEL:
            Answer(m_cancelMessage);
            return 0;
        case EVT_MSGBOX_TICK: {
            if (m_answered) return 0;
            // Zero is shown for one full tick before the box cancels. Starting from 3, the ticks
            // draw 2, 1 and 0, and the fourth one posts the cancel message and closes.
            if (m_secondsLeft <= 0) {
                Answer(m_cancelMessage);
                return 1;
            }
            --m_secondsLeft;
            DrawCountdown();
            EventRecord tick;
            MakeEventRecord(&tick, GetId(), EVT_MSGBOX_TICK, 0, 0);
            m_tick = ActionDelay(1000, &tick);
            return 0;
        }
        case EVT_DRAG:
            if (const InputState* input = EventInputState(event)) {
                MoveBy(input->dx, input->dy);
                Invalidate();
            }
            return 0;
        default:
            return AttachableObject::OnEvent(event);
    }
}
