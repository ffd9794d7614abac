// The table view's quick-phrase menu over the voice button, the phrases that reach the table as
// chat (one every 1500 ms) and come back as a seat's voice, and the scrolling notice bar.
#include "game/qsjp_table_phrases.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/event_record.h"
#include "engine/game_core.h"
#include "engine/input_state.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "game/qsjp_app.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "side_panel/quick_phrase_box.h"

namespace {

// Serves the table view with a pop-up list of phrases, the sending and hearing of those phrases,
// and a scrolling line of text, all reached through m_view. A click carries a phrase's index in
// QuickPhrases(); SendPhrase writes that text as chat and then blocks itself until SetReady, while
// OnVoicePhrase looks an arriving index up in the same list, so both directions rely on the list's
// order. The menu and the bar are built once and afterwards shown or hidden. ShowNoticeBar needs
// CreateNoticeBar to have run, and chains scroll, fade and hide as actions whose handles it keeps.
constexpr double kVoiceMenuZ = 10000;
constexpr uint32_t kPhraseTextColour = 3486980;
constexpr uint32_t kVoiceBusyMs = 1500;
constexpr double kNoticeBarZ = 52000;
constexpr uint32_t kNoticePen = 58623;
constexpr int kNoticeFontSize = 14;
constexpr int kNoticeScrollEnd = 700;
constexpr int kNoticeScrollSpeed = 3;
constexpr uint32_t kNoticeScrollMs = 100;
constexpr double kNoticeFadeStep = -0.01;

static_assert(sizeof(NoticeScrollState) <= sizeof(ActionNode::parameters),
              "the scroll's state lives in its action");

// A target that is not a canvas casts to null, and the step then returns 1, the value of a
// finished scroll, instead of drawing.
int NoticeScrollAction(EntityBase* target, void* parameters, GameCore*, uint32_t) {
    return ScrollNoticeStep(dynamic_cast<CanvasEntity*>(target),
                            static_cast<NoticeScrollState*>(parameters));
}

}  // namespace

int ScrollNoticeStep(CanvasEntity* canvas, NoticeScrollState* state) {
    if (!canvas || !state || state->position >= state->end) return 1;
    // The speed is held times 100, so 300 moves 3 pixels a step. With an end of 700 the 234th step
    // reaches 702 and is still drawn; the call after it finds the end passed and returns 1.
    state->position += state->speed / 100;
    canvas->Clear();
    // Centres one line of text by its font size: a canvas 30 high gives y = (30 - 14) / 2 = 8.
    const int y = (canvas->GetCanvasHeight() - kNoticeFontSize) / 2;
    canvas->DrawTextAt(canvas->GetCanvasWidth() - state->position, y, state->text);
    canvas->Invalidate();
    return 0;
}

// ---- Quick phrases ----

void CQsjpTablePhrases::CreateVoiceMenu() {
    if (m_menu) return;
    auto* menu = new CQuickPhraseBox;
    m_view.AddObject(menu);
    m_view.AddChild(menu, LINK_OWNED);
    menu->Create(173, 20, 12, 0xff00ff);
    menu->SetTopmost();
    menu->SetFocusable(true);
    menu->SetZ(kVoiceMenuZ);
    menu->BindEventTo(EVT_DRAG, m_view.GetId(), CMD_VOICE_MENU_DRAG, 0, 0);
    const std::vector<std::string>& phrases = QuickPhrases();
    for (size_t i = 0; i < phrases.size(); ++i) {
        EventRecord click;
        // The event carries the index and not the text, so the phrase is looked up again when it
        // is clicked.
        MakeEventRecord(&click, m_view.GetId(), CMD_VOICE_PHRASE, intptr_t(i), 0);
        menu->AddItem(("  " + phrases[i]).c_str(), &click, kPhraseTextColour, 0);
    }
    EventRecord close;
    MakeEventRecord(&close, m_view.GetId(), CMD_VOICE_MENU_CLOSE, 0, 0);
    if (PictureButton* button = m_view.CreateButton("X", &close, nullptr, 1, 0, 0)) {
        button->SetTopmost();
        // One above the menu's own Z, so that the menu does not cover its close button.
        button->SetZ(kVoiceMenuZ + 1);
        button->MoveTo(menu->GetRight() - 26, menu->GetTop() + 30);
        button->Show();
        menu->AddChild(button, LINK_PART);
    }
    menu->Hide();
    m_menu = menu;
}

void CQsjpTablePhrases::ToggleVoiceMenu() {
    if (!m_menu) {
        m_view.CreateVoiceMenu();
        if (!m_menu) return;
        if (m_view.m_voiceButton) {
            EntityBase* menu = m_menu;
            // MoveTo is given the menu's centre: this lines its right edge up with the button's
            // and leaves 8 pixels between its bottom and the button's top. It happens here only
            // when the menu is made, so a later toggle keeps the place a drag gave it.
            menu->MoveTo(m_view.m_voiceButton->GetRight() - menu->GetWidth() / 2,
                         m_view.m_voiceButton->GetTop() - 8 - menu->GetHeight() / 2);
        }
    }
    EntityBase* menu = m_menu;
    if (menu->IsVisible()) {
        menu->Hide();
    } else {
        m_view.SetFocus(menu->GetId());
        menu->Show();
    }
    menu->Invalidate();
}

int CQsjpTablePhrases::SendPhrase(intptr_t index) {
    // 0 is kept for the wait alone: an index outside the list returns 1 as well, but sends nothing
    // and starts no new wait.
    if (m_busy) return 0;
    const std::vector<std::string>& phrases = QuickPhrases();
    if (index < 0 || size_t(index) >= phrases.size()) return 1;
    m_view.WriteOwnChat(phrases[size_t(index)].c_str());
    EventRecord ready;
    MakeEventRecord(&ready, m_view.GetId(), CMD_VOICE_READY, 0, 0);
    // No time is stored; this delayed event is what ends the wait, by way of SetReady.
    m_view.ActionDelay(kVoiceBusyMs, &ready);
    m_busy = 1;
    return 1;
}

void CQsjpTablePhrases::OnVoicePhrase(int chair, int phrase) {
    const std::vector<std::string>& phrases = QuickPhrases();
    if (!m_view.IsValidChair(chair) || phrase < 0 || size_t(phrase) >= phrases.size()) return;
    const char* text = phrases[size_t(phrase)].c_str();
    m_view.PlayPhraseVoice(chair, text);
    if (CQsjpPlayerBoard* board = m_view.QsjpBoardOfChair(chair)) board->ShowChat(text);
}

// ---- The notice bar ----

void CQsjpTablePhrases::CreateNoticeBar() {
    if (m_noticeBar) return;
    PictureView view;
    m_view.GetRes(&view, "通知栏", 0);
    // The bar is assigned inside the test, so a missing picture leaves it null: ShowNoticeBar then
    // does nothing, and a later call here tries again.
    if (!view.record || !(m_noticeBar = m_view.CreatePicture(&view))) return;
    m_noticeBar->SetTopmost();
    m_noticeBar->SetZ(kNoticeBarZ);
    // Leaves 6 pixels at each side: a bar 400 wide gives a canvas of 388, centred at left + 6 +
    // 194 = left + 200. The lower bound of 1 keeps a tiny picture from giving a zero or negative
    // size.
    const int w = std::max(1, view.width - 12), h = std::max(1, view.height);
    m_noticeText = m_view.CreateCanvas(w, h, 0xff00ff);
    if (m_noticeText) {
        CanvasEntity* text = m_noticeText;
        text->SetTopmost();
        text->SetZ(kNoticeBarZ + 1);
        text->SetFont(kNoticeFontSize, 400, "宋体");
        text->SetPen(kNoticePen, 1.0);
        text->MoveTo(m_noticeBar->GetLeft() + 6 + w / 2, m_noticeBar->GetY() - 3);
        text->DrawTextAt(0, 0, "");
        m_noticeBar->AddChild(text, LINK_PART);
    }
    m_noticeBar->Hide();
}

void CQsjpTablePhrases::ShowNoticeBar() {
    if (!m_noticeBar) return;
    CQsjpApp* app = m_view.GetQsjpApp();
    const std::string text = app ? app->GetNoticeBarText() : std::string();
    // Whatever an earlier call left running is stopped before the new text is shown; otherwise its
    // fade or hide would fall on the new scroll.
    for (ActionHandle& h : m_noticeActions) {
        if (!(h == ActionHandle{})) m_view.StopAction(h);
        h = ActionHandle{};
    }
    if (text.empty()) {
        m_noticeBar->Hide();
        m_noticeBar->Invalidate();
        return;
    }
    if (m_noticeText) m_noticeText->Clear();
    // An earlier fade may have left the bar at alpha 0, where the new text would pass unseen.
    m_noticeBar->SetAlpha(1.0);
    // Scrolled, faded and then hidden, so that the bar at alpha 0 takes no clicks.
    m_view.BeginGroup();
    m_noticeActions[0] = m_view.StartNoticeScroll(m_noticeText, kNoticeScrollEnd, text.c_str(),
                                                  kNoticeScrollSpeed, kNoticeScrollMs);
    m_view.NextGroup();
    m_noticeActions[1] = m_view.ActionFadeTo(m_noticeBar, kNoticeFadeStep, 0.0, 0, nullptr);
    m_view.NextGroup();
    m_noticeActions[2] = m_view.ActionShow(m_noticeBar, false, nullptr);
    m_view.EndGroup();
    m_noticeBar->Show();
    m_noticeBar->Invalidate();
}

ActionHandle CQsjpTablePhrases::StartNoticeScroll(CanvasEntity* canvas, int end, const char* text,
                                                  int speed, uint32_t period) {
    ObjectModule* objects = m_view.GetObjectModule();
    GameCore* core = m_view.GetCore();
    ActionNode* node = canvas && objects && core ? objects->NewAction() : nullptr;
    // Without a canvas or a node nothing starts, and the empty handle is one that ShowNoticeBar
    // passes over when stopping.
    if (!node) return ActionHandle{};
    node->target = canvas;
    node->period = std::max(period, m_view.GetMinActionPeriod());
    node->step = NoticeScrollAction;
    // Built inside the node's own parameter bytes, so it has no memory of its own to free, and as
    // plain data it needs no destructor. Text beyond 99 bytes is cut off.
    auto* state = new (node->parameters) NoticeScrollState{};
    std::snprintf(state->text, sizeof state->text, "%s", text ? text : "");
    state->end = end;
    state->position = 0;
    state->speed = speed * 100;
    // Posted last, when the node is complete, because the receiver works with it from here on.
    core->PostMessage(MOD_OBJECT, MSG_ADD_ACTION, reinterpret_cast<intptr_t>(node));
    return node->handle;
}

void CQsjpTablePhrases::HideVoiceMenu() {
    if (m_menu) m_view.ShowButton(Menu(), false);
}

void CQsjpTablePhrases::DragVoiceMenu(const InputState* input) {
    if (!m_menu || !input) return;
    Menu()->MoveBy(input->dx, input->dy);
    Menu()->Invalidate();
}

void CQsjpTablePhrases::PlaceVoiceMenu() {
    PictureButton* button = m_view.m_voiceButton;
    if (!m_menu || !button) return;
    EntityBase* menu = m_menu;
    menu->MoveTo(int(button->GetRight() - menu->GetWidth() / 2),
                 int(button->GetTop() - 8 - menu->GetHeight() / 2));
    menu->Invalidate();
}

EntityBase* CQsjpTablePhrases::Menu() const {
    return m_menu;
}
