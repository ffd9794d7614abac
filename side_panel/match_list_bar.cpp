// The match list bar: its parts, layout, numbers, title, character, clock and rows.
#include "side_panel/match_list_bar.h"

#include <cstdlib>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine_ui/picture_number.h"
#include "framework/command_codes.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "game/table_links.h"
#include "side_panel/match_list_block.h"
#include "side_panel/match_list_text.h"

namespace {

// Assembles a panel of canvases, picture numbers and a row list, and fills them from the
// application's ranking list and match screen values. OnCreate makes the parts and ends in Layout,
// which can run again whenever the bar's size changes. RebuildRows rolls the numbers to their new
// values and refills the list. The clock is a repeating action that sends the bar its own tick
// command, which OnEvent turns into Tick. Elapsed time and sign-up count share one status canvas
// through ShowStatus, so the later text replaces the earlier.
constexpr uint32_t kKeyColor = 0xff00ff;
constexpr uint32_t kPartLink = LINK_OWNED | LINK_INVALIDATE | LINK_SHOW | LINK_HIDE;
constexpr uint32_t kTitleColor = 9822835;
constexpr int kListHeight = 168;

CanvasEntity* MakeCanvas(EngineObject* owner, int w, int h) {
    auto* canvas = owner->CreateCanvas(std::max(1, w), std::max(1, h), kKeyColor);
    if (canvas) canvas->SetColorKey(kKeyColor);
    return canvas;
}

// With these statuses PlaceNumbers shows the rank by itself, without the division picture and the
// number of players left.
bool RankAlone(int status) {
    return status == -1 || status == -2 || status == -4;
}

// The ranking rows as the application keeps them, in the row layout the list reads.
std::vector<MatchRankRow> RankRows(CGameApp& app) {
    std::vector<MatchRankRow> rows;
    for (const RankEntry& entry : app.GetRankList().entries) {
        // The entry is converted by way of its bytes, so both record types must describe the same
        // layout. An entry that cannot be read is left out and the rows after it move up one
        // index, which RebuildRows uses to choose the row kind.
        const std::vector<uint8_t> bytes = plat::RecordBytes(entry);
        MatchRankRow row{};
        if (plat::ReadRecord(row, bytes.data(), bytes.size())) rows.push_back(row);
    }
    return rows;
}

}  // namespace

PictureNumber* CMatchListBar::MakeNumber(const char* digits, uint32_t flags) {
    auto* number = new PictureNumber;
    GetObjectModule()->AddObject(number, nullptr);
    number->LoadDigits(digits, flags);
    number->SetZ(GetZ() + 0.01);
    AddChild(number, kPartLink);
    return number;
}

int CMatchListBar::OnCreate() {
    SetName("MatchListBar");
    PictureView skin;
    GetRes(&skin, "SystemMatchListBar", 0);
    // Leaving here keeps the part pointers null, which is why the other methods test them before
    // use.
    if (!skin.record || !GetObjectModule()) {
        if (GameCore* core = GetCore())
            core->SendMessage(MOD_ERROR_SINK, MSG_NOTE_ERROR,
                              reinterpret_cast<intptr_t>("SystemMatchListBar"));
        return 1;
    }
    // The body stands where the bar was put; the bar's moves take it along from there.
    if (EntityBase* body = CreatePicture(&skin)) {
        body->MoveTo(EntityBase::GetX(), EntityBase::GetY());
        Attach(body, LINK_PART);
    }
    const double z = GetZ();
    m_rank = MakeNumber("digitUserRank", 4);
    m_rest = MakeNumber("digitUserRest", 1);
    PictureView division;
    GetRes(&division, "bitDivision", 0);
    if ((m_division = CreatePicture(&division))) {
        m_division->SetZ(z + 0.01);
        AddChild(m_division, kPartLink);
    }
    if ((m_character = MakeCanvas(this, 48, 48))) {
        m_character->SetZ(z + 0.01);
        AddChild(m_character, kPartLink);
    }
    // Pointing at the bar asks for the own player's details.
    EntityBase* panel = FindObject("SubSystem");
    const int panelId = panel ? panel->GetId() : 0;
    CGameApp* app = GetGameApp();
    // The user id is read once and stays in the three bindings below.
    const int32_t own = app ? app->GetUserID() : 0;
    for (int code : {EVT_LBUTTONDOWN, EVT_RBUTTONDOWN, EVT_HOVER})
        BindEventTo(code, panelId, EVT_SIDE_PLAYER_DETAIL, own, 0);

    m_list = new CMatchListText;
    GetObjectModule()->AddObject(m_list, nullptr);
    m_list->Create(100, 50, 1033, 512);
    m_list->BuildPopup();
    m_list->SetBackColor(0xff00ff);
    AddChild(m_list, kPartLink);
    m_list->Show();
    m_list->SetMaxFontSize(30);
    m_list->SetFontSize(12);
    m_list->SetTextColor(0);

    if ((m_title = MakeCanvas(this, int(GetWidth()), 40))) {
        m_title->SetZ(z + 0.01);
        AddChild(m_title, kPartLink);
        m_title->Show();
        // The status canvas is made only with a title, because it is linked to the title as its
        // child and lies just above it.
        if ((m_status = MakeCanvas(this, 230, 20))) {
            m_status->SetFont(12, 400, "宋体");
            m_status->SetPen(0xFFFF, 1.0);
            m_status->SetZ(m_title->GetZ() + 0.0001);
            m_status->Show();
            m_title->AddChild(m_status, kPartLink);
        }
    }
    Layout();
    return 1;
}

void CMatchListBar::Layout() {
    // The list is made late in OnCreate, so a null list means the bar is not built yet.
    if (!m_list) return;
    const double cx = GetX(), left = GetLeft(), top = GetTop();
    const int width = int(GetWidth());
    if (m_title) {
        // The title spans the bar as it is now.
        if (width > 0 && width != m_title->GetCanvasWidth()) {
            m_title->SetCanvasSize(width, 40);
            m_title->Resize(width, 40);
        }
        // MoveTo takes the centre: the title, 40 high, covers top + 10 to top + 50, and the status
        // line, 20 high, top + 57 to top + 77.
        m_title->MoveTo(cx, top + 30);
    }
    if (m_status) m_status->MoveTo(cx, top + 67);
    if (m_character) {
        m_character->Show();
        m_character->MoveTo(left + 36, top + 120);
    }
    PlaceNumbers();
    // The list keeps 6 pixels free on either side; a bar narrower than 12 would give it a negative
    // width.
    if (width >= 12) {
        m_list->ResizeCanvas(width - 12, kListHeight);
        m_list->Resize(width - 12, kListHeight);
        // Half the height is taken off because the position is the centre. With the bar's bottom
        // at 300 the centre is 210, and the list runs from 126 to 294.
        m_list->MoveTo(cx, GetBottom() - 6 - kListHeight / 2.0);
        m_list->SetZ(GetZ() + 10);
        m_list->SetLineSpacing(0);
        m_list->RequestRedraw();
    }
    Invalidate();
}

void CMatchListBar::PlaceNumbers() {
    CGameApp* app = GetGameApp();
    if (!m_rank || !m_rest || !app) return;
    const double left = GetLeft(), top = GetTop();
    // Without ranking entries there is no rank to show, so all three parts are hidden.
    if (app->GetRankList().entries.empty()) {
        m_rank->Hide();
        m_rest->Hide();
        if (m_division) m_division->Hide();
        return;
    }
    if (RankAlone(app->GetMatchScreen().ownStatus)) {
        m_rank->MoveTo(left + 180, top + 125);
        m_rank->Show();
        m_rest->Hide();
        if (m_division) m_division->Hide();
        return;
    }
    // The usual arrangement: the rank up and to the left, the division picture in the middle, the
    // players left down and to the right.
    m_rank->MoveTo(left + 170, top + 115);
    m_rank->Show();
    if (m_division) {
        m_division->MoveTo(left + 178, top + 125);
        m_division->Show();
    }
    m_rest->MoveTo(left + 185, top + 127);
    m_rest->Show();
}

void CMatchListBar::DrawTitle() {
    CGameApp* app = GetGameApp();
    if (!m_title || !app) return;
    m_title->Clear();
    m_title->SetPen(kTitleColor, 1.0);
    const std::string name = app->GetGameName();
    const int w = m_title->GetCanvasWidth();
    int perByte = 16;
    // The font size is twice the width allowed per byte, and long names shrink to leave 30 pixels
    // free. On a canvas 230 wide, 12 bytes need 192 of 200 and keep size 32; 20 bytes would need
    // 320, so perByte drops to 10 and the size to 20.
    if (!name.empty() && int(name.size()) * perByte > w - 30)
        perByte = std::max(1, (w - 30) / int(name.size()));
    m_title->SetFont(2 * perByte, 700, "宋体");
    m_title->DrawTextCentred(w / 2, 15, name.c_str());
    m_title->Invalidate();
}

void CMatchListBar::DrawCharacter() {
    CGameApp* app = GetGameApp();
    if (!m_character || !app) return;
    m_character->Clear();
    const PlayerRecord* own = app->GetSeat(app->GetChairNo());
    // Without a seat record the picture is looked up for character 0.
    const std::string picture = GetTableCharacterPicture(own ? own->characterId : 0, 2);
    PictureView view;
    // If the name is empty or the picture is missing, the canvas stays cleared, so no earlier
    // character remains on it.
    if (!picture.empty() && GetRes(&view, picture.c_str(), 0)->record)
        m_character->DrawPicture(&view, 0, 0, 48, 48, 0, 1.0);
    m_character->Invalidate();
}

void CMatchListBar::StartRepeating() {
    // One clock at a time: a second start would tick twice a second.
    StopAction(m_clock);
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_MATCH_CLOCK_TICK, 0, 0);
    m_clock = ActionRepeatEvent(1000, 0, &tick);
}

void CMatchListBar::StartClock() {
    m_seconds = 0;
    StartRepeating();
}

int CMatchListBar::ResumeClock() {
    CGameApp* app = GetGameApp();
    const int value = app ? app->GetMatchScreen().secondsToStart : 0;
    // A negative value is the time already played: -90 sets the counter to 90, and the next tick
    // shows 1 minute 31 seconds. Zero or a positive value leaves counter and clock as they are.
    if (value < 0) {
        // Widened before the sign change, because the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        m_seconds = uint32_t(-int64_t(value));
        StartRepeating();
    }
    return value;
}

void CMatchListBar::StopClock() {
    StopAction(m_clock);
    // The handle is emptied so that a later stop or start does not refer to the ended action. The
    // counted seconds stay readable.
    m_clock = ActionHandle{};
}

void CMatchListBar::ShowStatus(const std::string& text) {
    // The text is kept even when there is no status canvas, so GetStatusText still answers it.
    m_statusText = text;
    if (!m_status) return;
    m_status->Clear();
    // Nothing is invalidated here; the callers do that once their own drawing is finished, which
    // for Tick includes the two separator lines.
    m_status->DrawTextAt(0, 4, text.c_str());
}

void CMatchListBar::Tick() {
    ++m_seconds;
    CGameApp* app = GetGameApp();
    // For example, 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
    const unsigned h = m_seconds / 3600, m = m_seconds % 3600 / 60, s = m_seconds % 60;
    const TablePlayerRecord* seat = app ? app->FindTablePlayer(app->GetUserID()) : nullptr;
    if (seat) {
        ShowStatus(
            FormatText(" <rgb=115,226,149>总第<rgb=198,255,10> %02d <rgb=115,226,149>局   "
                       "比赛进行:<rgb=198,255,10>%02u小时%02u分%02u秒",
                       ClampToInt32(int64_t(seat->rounds) + 1), h, m, s));
    } else {
        ShowStatus(
            FormatText("           <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02u小时%02u分"
                       "%02u秒",
                       h, m, s));
    }
    if (!m_status) return;
    m_status->SetPen(4353553, 1.0);
    m_status->DrawLine(74, 0, 74, 20);
    m_status->SetPen(2903305, 1.0);
    m_status->DrawLine(75, 0, 75, 20);
    // Puts the text pen back: ShowStatus sets none itself, and the next text would otherwise start
    // in the separator's colour.
    m_status->SetPen(0xFFFF, 1.0);
    m_status->Invalidate();
}

void CMatchListBar::ShowSignUpCount(int count) {
    CGameApp* app = GetGameApp();
    // Once the match has started the line belongs to the clock, and a late count must not
    // overwrite it.
    if (!app || app->IsMatchStarted()) return;
    ShowStatus(
        FormatText("    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> %d "
                   "<rgb=115,226,149>人报名。",
                   count));
    if (m_status) m_status->Invalidate();
}

void CMatchListBar::RebuildRows() {
    CGameApp* app = GetGameApp();
    if (!m_list || !app) return;
    m_list->Clear();
    PictureView row;
    GetRes(&row, "MatchListBlock", 0);
    const MatchScreenValues& screen = app->GetMatchScreen();
    // With no players left to show, the numbers are hidden without changing their values.
    if (screen.playersLeft < 1) {
        if (m_rank) m_rank->Hide();
        if (m_rest) m_rest->Hide();
        if (m_division) m_division->Hide();
    } else if (m_rank && m_rest) {
        for (auto [number, target] :
             {std::pair{m_rank, screen.ownRank}, std::pair{m_rest, screen.playersLeft}}) {
            // Ends a roll still under way before a new one begins from the number's value.
            number->StopRolling();
            // The targets come from the match screen: the step is taken wide.
            const int64_t distance = std::abs(int64_t(target) - number->GetValue());
            // The step is a fifth of the distance: going from 100 to 50 it is 10.
            number->RollTo(target, ClampToInt32(distance / 5), 0, nullptr);
        }
        // Decides anew which numbers show, since the status or the list may have changed since the
        // last layout.
        PlaceNumbers();
    }
    const RankListHead& head = app->GetRankList().head;
    const std::vector<MatchRankRow> rows = RankRows(*app);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The first row is always drawn as the own row, going by its index and not by its user id.
        int kind = kMatchOwnRowKind;
        if (i > 0) {
            const bool advancing = head.keepFirst && int(i) < head.keepFirstCount;
            // Alternates the row pictures: rows 1 and 2 get kinds 2 and 1 in the advancing zone,
            // and 4 and 3 outside it.
            kind = int(i % 2) + (advancing ? 1 : 3);
        }
        auto* block = new CMatchListBlock;
        GetObjectModule()->AddObject(block, nullptr);
        AddChild(block, 0);
        // Build creates a canvas and binds events with the block's own id, so the block joins the
        // object module first. It is appended to the list only once it is built and drawn.
        block->Build(m_list->GetId(), row.width, row.height, rows[i], kind);
        m_list->AppendObject(block);
    }
    m_list->FinishRows();
}

int CMatchListBar::OnEvent(EventRecord* event) {
    if (event->code != CMD_MATCH_CLOCK_TICK) return AttachableObject::OnEvent(event);
    Tick();
    return 1;
}
