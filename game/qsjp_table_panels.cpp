// The table view's status panels: the base stake, the service buttons and the daily task.
#include "game/qsjp_table_panels.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/event_record.h"
#include "engine/font_renderer.h"
#include "engine/object_module.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "rules/game_state_holder.h"
#include "rules/qsjp_table.h"

namespace {

// The z values fix what covers what: the button row and task panel sit at 10000, their parts a
// little above (0.1, 1 or 2 is added), and the task bubble far above them all.
constexpr double kPanelZ = 10000;
constexpr double kTaskBubbleZ = 69990;
constexpr uint32_t kTaskTextColour = 0x41a884;
constexpr int kTaskFontSize = 14;
constexpr int kBaseStakeWidth = 250;
constexpr int kBaseStakeHeight = 150;

// The position of a text is its task kind, the number SetTask keeps: kind 0 is the first text and
// kind 18 the last. Inserting or reordering texts changes what a given kind displays. The counts
// inside the texts are only words; the target comes from GetTaskTarget.
const char* const kTaskTexts[] = {
    "完成3局游戏",
    "打出一次顺子",
    "完成一次分享",
    "累计抓到3次2",
    "累计胜利5局",
    "累计打出2次炸弹",
    "压一次对手的顺子",
    "压一次对手的连对",
    "在一局游戏中累计打出7张单张",
    "打出一次8张以上（包含8张）的顺子",
    "打出一次3对以上（包含3对）的连对",
    "连胜2局",
    "累计进行5局游戏",
    "抓到一次3个A",
    "通过游戏胜利累计获得30点经验值",
    "在没有A和2的前提下获得一次胜利",
    "累计用2压5次A",
    "将对手全关一次",
    "用炸弹压一次对手的炸弹",
};
constexpr int kTaskCount = int(sizeof kTaskTexts / sizeof kTaskTexts[0]);

// The four service buttons: the large and the normal picture, the command.
struct PanelButton {
    const char* large;
    const char* normal;
    int32_t command;
};
// The order must match the enum below, since m_panelButtons is filled by this index and read by
// the enum's names.
constexpr PanelButton kPanelButtons[4] = {
    {"大分辨率签到按钮", "签到按钮", CMD_SIGN_IN_BUTTON},
    {"大分辨率充值按钮", "充值按钮", CMD_CHARGE_BUTTON},
    {"大分辨率公告按钮", "公告按钮", CMD_NOTICE_BUTTON},
    {"大分辨率排行榜按钮", "排行榜按钮", CMD_RANKING_BUTTON},
};
enum { kSignIn, kCharge, kNotice, kRanking };

// Clearing comes first, so a picture that can't be found leaves the canvas blank, not showing old
// content. It wipes texts too, so they must be drawn after this call.
void Redraw(CanvasEntity* canvas, EngineObject* owner, const char* background, int x = 0) {
    canvas->Clear();
    PictureView view;
    owner->GetRes(&view, background, 0);
    if (view.record) canvas->DrawPicture(&view, x, 0, -1, -1, 0, 1.0);
}

// The width the canvas's renderer gives the text in the canvas's style; without a renderer,
// half the point size a byte.
int MeasuredWidth(CanvasEntity* canvas, const std::string& text) {
    FontStyle style;
    canvas->GetFontStyle(&style);
    ObjectModule* objects = canvas->GetObjectModule();
    FontRenderer* renderer = objects ? objects->GetFontRenderer() : nullptr;
    // The half size is rounded up: at size 14 a byte counts 7 pixels, at size 13 also 7, so 20
    // bytes come to 140.
    if (!renderer) return int(text.size()) * ((style.size + 1) / 2);
    // The renderer's own style is saved, swapped for the canvas's and put back within one lock, so
    // measuring leaves no changed style behind for the renderer's other users.
    renderer->Lock();
    FontStyle saved;
    renderer->GetStyle(&saved);
    renderer->SetStyle(&style);
    int widest = 0;
    renderer->MeasureText(0, 0, text.c_str(), &widest, nullptr);
    renderer->SetStyle(&saved);
    renderer->Unlock();
    return widest;
}

// A task tier's silver (doubled from level 9, half as much again from level 6) and experience.
void TaskReward(int tier, int level, int* silver, int* experience) {
    static const int silvers[] = {100, 250, 500, 600}, points[] = {1, 2, 3, 5};
    const bool known = tier >= 1 && tier <= 4;
    // A tier outside 1 to 4 gives 0 for both rewards. Only silver grows with the level: tier 2
    // gives 250 silver at level 5, 375 at level 7 and 500 at level 9, with 2 experience each time.
    // The higher level must be tested first, or level 9 would take the smaller bonus.
    int s = known ? silvers[tier - 1] : 0;
    if (level >= 9)
        s *= 2;
    else if (level >= 6)
        s = s * 3 / 2;
    if (silver) *silver = s;
    if (experience) *experience = known ? points[tier - 1] : 0;
}

// Null for a kind without a text, including the negative ones, which ShowTaskPanel handles before
// asking here.
const char* TaskText(int task) {
    return task >= 0 && task < kTaskCount ? kTaskTexts[task] : nullptr;
}

}  // namespace

// ---- Base stake ----

CanvasEntity* CQsjpTablePanels::GameInfoBox() const {
    return m_view.m_gameInfoBox;
}

// The box and its digit sets are made on the first call; the label, the amount and the place are
// worked out again on each call, so it serves a changed stake as well as a changed layout.
void CQsjpTablePanels::ShowGameInfo() {
    CGameApp* app = m_view.GetApp();
    const bool silver = app && app->IsSilverRoom();
    const bool large = m_view.IsLargeLayout();
    if (!m_view.m_gameInfoBox) {
        m_view.m_gameInfoBox = m_view.CreateCanvas(kBaseStakeWidth, kBaseStakeHeight, 0xff00ff);
        if (!m_view.m_gameInfoBox) return;
        m_view.m_gameInfoBox->SetTopmost();
        m_view.m_gameInfoBox->Hide();
        const char* digits[2] = {"digit_basescore", "放大版_基础分数"};
        const char* glyphs[2] = {silver ? "基础银_两" : "str_分",
                                 silver ? "放大版_基础银_两" : "放大版_文字_分"};
        // Both sizes are loaded at once, so a layout change only picks the other index. The number
        // objects stay hidden because they serve to draw into the box's canvas. The unit is added
        // as a glyph under the same character that ends the text formatted below, which lets one
        // call draw digits and unit together.
        for (int i = 0; i < 2; ++i) {
            auto* number = m_baseNumbers[i] = new PictureNumber;
            m_view.AddObject(number);
            number->LoadDigits(digits[i], PFF_PROPORTIONAL);
            PictureView glyph;
            m_view.GetRes(&glyph, glyphs[i], 0);
            if (glyph.record) number->AddGlyph(silver ? "两" : "分", &glyph);
            number->Hide();
        }
    }
    m_view.m_gameInfoBox->Clear();
    const char* label = silver ? (large ? "放大版_文字_基础银" : "基础银")
                               : (large ? "放大版_文字_基础分" : "str_基础分");
    PictureView view;
    m_view.GetRes(&view, label, 0);
    if (view.record) m_view.m_gameInfoBox->DrawPicture(&view, 10, 10, -1, -1, 0, 1.0);
    CGameStateHolder* holder = m_view.GetHolder();
    char text[32];
    if (silver)
        std::snprintf(text, sizeof text, "%d两", holder ? holder->GetBaseDeposit() : 0);
    else
        std::snprintf(text, sizeof text, "%d分", holder ? holder->GetBaseScore() : 0);
    m_gameInfoText = text;
    // Index 1 is the large set, started further right to clear the larger label. Without a holder
    // the amount reads 0.
    if (PictureNumber* number = m_baseNumbers[large ? 1 : 0])
        number->Redraw(m_view.m_gameInfoBox, large ? 88 : 75, 12, text, PFD_LEFT);
    plat::RECT r;
    m_view.GetRect(&r);
    const int in = large ? 10 : 0;
    // MoveTo takes the centre, so half the box is added. In the large layout with the view at 0,0,
    // the 250 by 150 box is centred at 135,85 and its corner lands at 10,10.
    m_view.m_gameInfoBox->MoveTo(r.left + in + m_view.m_gameInfoBox->GetWidth() / 2,
                                 r.top + in + m_view.m_gameInfoBox->GetHeight() / 2);
    m_view.m_gameInfoBox->Show();
    m_view.m_gameInfoBox->Invalidate();
}

// ---- Service buttons ----

void CQsjpTablePanels::ShowButtonPanel() {
    // Creation happens once and uses the large pictures whatever the layout; the code after it
    // then sets the pictures and places for the current layout on each call.
    if (!m_buttonPanel) {
        if (!(m_buttonPanel = m_view.MakeNoticeBox("大分辨率按钮面板", kPanelZ, false))) return;
        for (int i = 0; i < 4; ++i) {
            EventRecord click;
            MakeEventRecord(&click, m_view.GetId(), kPanelButtons[i].command, 0, 0);
            PictureButton* button = m_panelButtons[i] =
                m_view.CreateButton(kPanelButtons[i].large, &click, nullptr, 1, 0, 0);
            button->SetTopmost();
            button->SetZ(kPanelZ + 0.1);
            m_buttonPanel->AddChild(button, LINK_PART);
        }
        PictureView dot;
        m_view.GetRes(&dot, "大分辨率公告提醒", 0);
        if (dot.record && (m_noticeReminder = m_view.CreatePicture(&dot))) {
            m_noticeReminder->SetTopmost();
            m_noticeReminder->SetZ(m_panelButtons[kNotice]->GetZ() + 1);
            m_noticeReminder->Hide();
            m_buttonPanel->AddChild(m_noticeReminder, LINK_BODY);
        }
        // The buttons are placed from the row's edges further down, so a new row must be at its
        // own place first.
        PlaceTablePanels();
    }
    const bool large = m_view.IsLargeLayout();
    int margin = 0;
    if (large) {
        Redraw(m_buttonPanel, &m_view, "大分辨率按钮面板");
    } else {
        // The canvas keeps its large size, so the smaller picture is centred in it: a canvas of
        // 600 and a picture of 500 give a margin of 50, which the button positions below must add
        // too.
        PictureView small;
        m_view.GetRes(&small, "按钮面板", 0);
        margin = (int(m_buttonPanel->GetWidth()) - small.width) / 2;
        Redraw(m_buttonPanel, &m_view, "按钮面板", margin);
    }
    for (int i = 0; i < 4; ++i) {
        PictureView view;
        // Pictures are changed before anything is placed, because the placing reads the buttons'
        // current sizes.
        m_view.GetRes(&view, large ? kPanelButtons[i].large : kPanelButtons[i].normal, 0);
        if (view.record) m_panelButtons[i]->SetPicture(&view, true);
    }
    if (m_noticeReminder) {
        PictureView view;
        m_view.GetRes(&view, large ? "大分辨率公告提醒" : "公告框提醒", 0);
        if (view.record) m_noticeReminder->SetPicture(&view, true);
    }

    // The second gap is one pixel more than the first, which leaves one pixel between neighbours.
    // For a large row from 0 to 600 with buttons 100 wide, sign-in is centred at 58 (8 to 108) and
    // charge at 159 (109 to 209). The other two are counted from the right, announcement at 542
    // and ranking at 441, so ranking stands left of announcement on screen despite its later
    // index.
    const int gap1 = large ? 8 : 7, gap2 = large ? 9 : 8;
    const double left = m_buttonPanel->GetLeft(), right = m_buttonPanel->GetRight();
    const double top = m_buttonPanel->GetTop();
    auto place = [&](int i, double x) {
        PictureButton* b = m_panelButtons[i];
        b->MoveTo(int(x), int(top + b->GetHeight() / 2 + 1));
    };
    auto half = [&](int i) { return m_panelButtons[i]->GetWidth() / 2; };
    place(kSignIn, left + half(kSignIn) + margin + gap1);
    place(kCharge, left + half(kCharge) + m_panelButtons[kSignIn]->GetWidth() + margin + gap2);
    place(kNotice, right - half(kNotice) - margin - gap1);
    place(kRanking, right - half(kRanking) - margin - gap2 - m_panelButtons[kNotice]->GetWidth());

    if (EntityBase* dot = m_noticeReminder) {
        // The reminder sits in the announcement button's top right corner.
        const PictureButton* notice = m_panelButtons[kNotice];
        dot->MoveTo(int(notice->GetRight() - dot->GetWidth() / 2),
                    int(notice->GetTop() + dot->GetHeight() / 2));
        // This method runs again on each redraw, so the running loop is stopped before another may
        // start; otherwise loops would pile up on the same picture. The handle is reset so that a
        // stopped loop isn't stopped again later.
        m_view.StopAction(m_reminderLoop);
        m_reminderLoop = ActionHandle{};
        // SetNoticeRead only stores the flag; the reminder follows it at the next ShowButtonPanel.
        if (!m_noticeRead) {
            dot->Show();
            m_reminderLoop = m_view.ActionAnimate(dot, 0, -1, 0, 0, nullptr);
        } else {
            dot->Hide();
        }
        dot->Invalidate();
    }
    m_buttonPanel->Show();
    m_buttonPanel->Invalidate();
}

// ---- Daily task ----

void CQsjpTablePanels::CreateTaskPanel() {
    if (!(m_taskPanel = m_view.MakeNoticeBox("任务面板", kPanelZ, false))) return;
    // The parts get their positions once, from the panel's edges read just below, so the panel has
    // to be placed first. Later moves act on the panel alone, and the parts depend on their link
    // to it.
    PlaceTablePanels();
    const double z = m_taskPanel->GetZ();
    const int left = int(m_taskPanel->GetLeft()), top = int(m_taskPanel->GetTop());
    const int right = int(m_taskPanel->GetRight()), bottom = int(m_taskPanel->GetBottom());
    // A part whose picture is missing arrives as null and is skipped. Parts start hidden;
    // ShowTaskPanel decides which ones appear.
    auto attach = [&](EntityBase* part, double dz, int x, int y) {
        if (!part) return;
        part->SetTopmost();
        part->SetZ(z + dz);
        part->MoveTo(x, y);
        part->Hide();
        m_taskPanel->AddChild(part, LINK_BODY);
    };
    // Silver first, then experience, 85 pixels apart.
    const char* icons[2] = {"任务银子", "任务经验"};
    for (int i = 0; i < 2; ++i) {
        PictureView view;
        m_view.GetRes(&view, icons[i], 0);
        m_taskPanelIcons[i] = view.record ? m_view.CreatePicture(&view) : nullptr;
        attach(m_taskPanelIcons[i], 0.1, left + 130 + 85 * i, top + 40);
        auto* number = m_taskPanelNumbers[i] = new PictureNumber;
        m_view.AddObject(number);
        number->LoadDigits("任务奖品数量", PFF_LEFT);
        number->SetValue(0);
        attach(number, 0.1, left + 155 + 85 * i, top + 44);
    }
    EventRecord claim;
    MakeEventRecord(&claim, m_view.GetId(), CMD_TASK_CLAIM, 0, 0);
    m_taskClaimButton = m_view.CreateButton("领取任务奖励按钮", &claim, nullptr, 1, 0, 0);
    const int bw = int(m_taskClaimButton->GetWidth()), bh = int(m_taskClaimButton->GetHeight());
    // The button's right edge ends 15 pixels inside the panel's and its bottom edge 13 above the
    // panel's. The effect below shares its centre, one pixel higher, and lies over it.
    attach(m_taskClaimButton, 1, right - bw / 2 - 15, bottom - bh / 2 - 13);
    PictureView glow;
    m_view.GetRes(&glow, "任务按钮完成效果", 0);
    m_taskClaimEffect = glow.record ? m_view.CreatePicture(&glow) : nullptr;
    attach(m_taskClaimEffect, 2, right - bw / 2 - 15, bottom - bh / 2 - 14);
}

void CQsjpTablePanels::ShowAll(std::initializer_list<EntityBase*> objects, bool show) {
    for (EntityBase* object : objects) m_view.ShowButton(object, show);
}

// Positions are relative to the panel's canvas. Lines are kept in the order drawn, so the reward
// label comes before the task line above it.
void CQsjpTablePanels::DrawTaskText(int x, int y, const std::string& text) {
    m_taskPanel->DrawTextAt(x, y, text.c_str());
    m_taskPanelLines.push_back(text);
}

// Redraws the whole panel from the stored kind and progress, so it can be called after any change
// to them. A spectator never gets a panel made.
void CQsjpTablePanels::ShowTaskPanel() {
    if (m_view.IsSpectator()) return;
    if (!m_taskPanel) CreateTaskPanel();
    if (!m_taskPanel) return;
    Redraw(m_taskPanel, &m_view, "任务面板");
    m_taskPanel->SetFont(kTaskFontSize, 400, "宋体");
    m_taskPanel->SetPen(kTaskTextColour, 1.0);
    m_taskPanelLines.clear();
    const int task = m_taskKind, progress = m_taskProgress;
    std::string taskLine;
    // -1 means all of the day's tasks are done and -2 that there is none, which is also the state
    // before the first SetTask. Any other kind without a text draws no line.
    if (task == -1 || task == -2) {
        const char* line = task == -1 ? "真棒，今日任务已全部完成！" : "当前没有任务";
        m_taskPanel->DrawTextCentred(int(m_taskPanel->GetWidth()) / 2,
                                     int(m_taskPanel->GetHeight()) / 2, line);
        m_taskPanelLines.push_back(line);
    } else if (const char* text = TaskText(task)) {
        taskLine = std::string("任务：") + text;
        DrawTaskText(20, 33, "任务奖励：");
        DrawTaskText(20, 9, taskLine);
    }
    EntityBase* const icons[2] = {m_taskPanelIcons[0], m_taskPanelIcons[1]};
    EntityBase* const numbers[2] = {m_taskPanelNumbers[0], m_taskPanelNumbers[1]};
    PictureButton* claim = m_taskClaimButton;
    const int target = GetTaskTarget(task);
    // With nothing to count, the panel shows its text alone: rewards, claim button, effect and
    // bubble are hidden.
    if (target == 0) {
        for (PictureNumber* number : m_taskPanelNumbers)
            if (number) number->SetValue(0);
        ShowAll(
            {icons[0], icons[1], numbers[0], numbers[1], claim, m_taskClaimEffect, m_taskBubble},
            false);
        m_view.ShowButton(m_taskPanel, true);
        return;
    }

    const int lineEnd = MeasuredWidth(m_taskPanel, taskLine) + 20;
    // Progress beyond the target still counts as done. An unfinished task with target 1 gets no
    // count.
    const bool done = progress >= target;
    if (done) {
        DrawTaskText(lineEnd + 9, 9, "（完成）");
    } else if (target > 1) {
        char count[48];
        std::snprintf(count, sizeof count, " （%d/%d）", progress, target);
        DrawTaskText(lineEnd, 9, count);
    }
    // Read before the button is switched, since the bubble below depends on the change from
    // disabled to enabled. While the button stays enabled, a redraw doesn't bring back a bubble
    // that was hidden.
    const bool wasDisabled = !claim->IsEnabled();
    claim->EnableWithEvent(done);
    m_view.StopAction(m_taskEffectLoop);
    m_taskEffectLoop = ActionHandle{};
    m_view.ShowButton(m_taskClaimEffect, done);
    if (done && m_taskClaimEffect)
        m_taskEffectLoop = m_view.ActionAnimate(m_taskClaimEffect, 0, -1, 0, 0, nullptr);
    if (done && wasDisabled)
        ShowTaskBubble();
    else if (!done)
        m_view.ShowButton(m_taskBubble, false);

    CGameApp* app = m_view.GetApp();
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    int silver = 0, experience = 0;
    // Without an own seat record the level counts as 0, which gives the tier's plain silver.
    TaskReward(GetTaskRewardLevel(task), own ? own->levelId : 0, &silver, &experience);
    if (m_taskPanelNumbers[0]) m_taskPanelNumbers[0]->SetValue(silver);
    if (m_taskPanelNumbers[1]) m_taskPanelNumbers[1]->SetValue(experience);
    ShowAll({m_taskPanel, icons[0], icons[1], numbers[0], numbers[1], claim}, true);
}

void CQsjpTablePanels::ShowTaskBubble() {
    if (!m_taskBubble &&
        !(m_taskBubble = m_view.MakeNoticeBox("任务完成提示气泡", kTaskBubbleZ, false)))
        return;
    Redraw(m_taskBubble, &m_view, "任务完成提示气泡");
    // Placing skips a bubble that doesn't exist, so it is repeated here once the bubble is made.
    PlaceTablePanels();
    m_view.ShowButton(m_taskBubble, true);
}

void CQsjpTablePanels::PlaceTablePanels() {
    plat::RECT r;
    m_view.GetRect(&r);
    const int L = r.left, T = r.top, W = r.right - r.left;
    if (m_buttonPanel) m_buttonPanel->MoveTo(L + W / 2, T + int(m_buttonPanel->GetHeight()) / 2);
    if (!m_taskPanel) return;
    PictureView row;
    // The row's height is taken from the current layout's picture, not from the button canvas,
    // which keeps its large size. With a small row 40 high, the task panel's top edge lies 40
    // below the view's top, even if the button row hasn't been made yet.
    m_view.GetRes(&row, m_view.IsLargeLayout() ? "大分辨率按钮面板" : "按钮面板", 0);
    m_taskPanel->MoveTo(L + W / 2, T + row.height + int(m_taskPanel->GetHeight()) / 2);
    // The bubble's centre is 10 pixels right of the panel's right edge, and its top edge overlaps
    // the panel's bottom by 13.
    if (m_taskBubble)
        m_taskBubble->MoveTo(int(m_taskPanel->GetRight()) + 10,
                             int(m_taskPanel->GetBottom() + m_taskBubble->GetHeight() / 2) - 13);
}

// Unlike SetTask, this also asks the view for a redraw. A sum past the 32-bit range stops at its
// end: one step from 2147483647 stays there and doesn't turn negative.
void CQsjpTablePanels::AddTaskProgress(int steps) {
    // The count the server gave may stand anywhere: it is moved on wide.
    m_taskProgress = ClampToInt32(int64_t(m_taskProgress) + steps);
    m_view.ShowTaskPanel();
}

// Only the button changes here; the progress stays. The next ShowTaskPanel with a countable task
// sets the button from the progress again.
void CQsjpTablePanels::ClaimTask() {
    if (m_taskClaimButton) m_taskClaimButton->EnableWithEvent(false);
}

void CQsjpTablePanels::HideTaskBubble() {
    m_view.ShowButton(m_taskBubble, false);
}
