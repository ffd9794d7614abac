// The ranking board: its canvas, tabs, icons and buttons, the rows of each tab and the commands.
#include "services/ranking_panel.h"

#include <cstdio>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine/picture_record.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "platform/record_io.h"
#include "rules/qsjp_table.h"
#include "services/panel_parts.h"

using ranking::RankListBody;

// Shows a ranking record as a board with two tabs. Fill reads the record into m_body and shows the
// current tab; ShowTab has LayOutRankTab turn the record into lines, then draws them. Text is
// painted on the canvas while the level icons are separate pictures, so each change of tab
// repaints the frame and hides the icons before new rows go on. Tabs and buttons send commands to
// the panel's id, and OnEvent turns them into tab changes, hover frames or hiding.
static_assert(plat::RecordSize<ranking::RankEntry>() == 52);
static_assert(plat::RecordSize<RankListBody>() == 1072);

namespace {

constexpr char kFrame[] = "排行榜框";
constexpr char kIcon[] = "等级图标小";
constexpr double kPanelZ = 70020;
// The level icons' right edge lies 198 pixels left of the panel's right edge (333 of 520); the
// level column's text starts 3 pixels beyond it.
constexpr int kLevelTextLeft = 336;

std::string Format(const char* format, int value) {
    char text[32];
    // A sign, ten digits and the "Lv." prefix fit well within 32 bytes, so no int is cut short by
    // the formats used here.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The user's own line takes icon slot 10, the one after list rows 0 to 9. Levels count from 0 and
// are shown from 1: level 4 reads "Lv.05" but uses icon frame 4.
RankLine OwnLine(int rank, const std::string& name, int level, int value) {
    return {RankListBody::kRows,  kRankOwnRowY, kRankOwnColour,
            Format("%02d", rank), name,         Format("Lv.%02d", level + 1),
            Format("%d", value),  level};
}

}  // namespace

std::vector<RankLine> LayOutRankTab(const RankListBody& body, int tab, int32_t ownUserId,
                                    const std::string& ownName, int iconFrames) {
    // Tab 2 selects last week; every other value gives the overall list.
    const bool week = tab == 2;
    const ranking::RankEntry* list = week ? body.lastWeek : body.overall;
    std::vector<RankLine> lines;
    bool listed = false;
    for (int i = 0; i < RankListBody::kRows; ++i) {
        const ranking::RankEntry& e = list[i];
        const std::string name = plat::FieldText(e.name, sizeof e.name);
        const bool own = e.userId == ownUserId;
        // A row without a positive rank and value is taken as empty and gets no line. The others
        // keep their place by index: row 2 is at y 164 + 66 = 230.
        if (e.rank > 0 && e.value > 0)
            lines.push_back({i, 164 + 33 * i, own ? kRankOwnColour : kRankTextColour,
                             Format("%02d", e.rank), name, Format("Lv.%02d", e.level + 1),
                             Format("%d", e.value), e.level});
        // The user's own line is added besides the list row, so a listed user appears twice, the
        // second time at the fixed own position.
        if (own) {
            listed = true;
            lines.push_back(OwnLine(e.rank, name, e.level, e.value));
        }
    }
    // A user outside the ten rows is described by the record's own rank and value fields instead.
    if (!listed) {
        const int rank = week ? body.ownWeekRank : body.ownOverallRank;
        const int value = week ? body.ownWeekValue : body.ownOverallValue;
        // Only last week's list has the "not ranked" case. It shows dashes, and frame -1 keeps the
        // icon hidden.
        if (week && value < 0)
            lines.push_back(
                {RankListBody::kRows, kRankOwnRowY, kRankOwnColour, "--", ownName, "--", "--", -1});
        else
            lines.push_back(OwnLine(rank, ownName, CQsjpTable::GetScoreLevel(value), value));
    }
    // A level without a matching frame loses its icon but keeps its text. With 20 frames, 0 to 19
    // stay and 20 becomes -1; with no frames every icon is off.
    for (RankLine& line : lines)
        if (line.iconFrame < 0 || line.iconFrame >= iconFrames) line.iconFrame = -1;
    return lines;
}

int CRankingPanel::OnCreate() {
    m_canvas = MakePanelBody(this, kFrame, 520, 560, kPanelZ);
    // Creation still answers 1 without a canvas; ShowTab, CreateButtons and Redraw therefore test
    // m_canvas themselves.
    if (!m_canvas) return 1;
    const int w = m_canvas->GetCanvasWidth(), h = m_canvas->GetCanvasHeight();
    // The canvas position is its centre: a 520 by 560 body centred at 400, 300 has its left edge
    // at 140 and its top at 20.
    const int left = int(m_canvas->GetX()) - w / 2, top = int(m_canvas->GetY()) - h / 2;
    const int right = left + w, centre = left + w / 2;

    PictureView icon;
    GetRes(&icon, kIcon, 0);
    for (int i = 0; i < kIcons; ++i) {
        m_icons[i] = CreatePicture(&icon);
        if (!m_icons[i]) continue;
        // The icon's right edge is held 187 pixels inside the panel's right edge whatever its
        // width. On a 520-wide panel starting at 0, a 30-wide icon is centred at 318 and ends at
        // 333.
        m_icons[i]->MoveTo(right - 187 - icon.width + icon.width / 2, top + 173 + 33 * i);
        m_icons[i]->SetZ(kPanelZ + 0.1);
        m_icons[i]->Hide();
        m_canvas->AddChild(m_icons[i], LINK_PART);
    }
    PictureView tab;
    GetRes(&tab, "总等级排行", 0);
    // Each tab is moved half its own width away from the centre line, so the two meet there.
    m_totalTab = MakeTab("总等级排行", centre - tab.width / 2, top + 117, CMD_RANKING_TAB_TOTAL,
                         CMD_RANKING_TAB_TOTAL_ENTER, CMD_RANKING_TAB_TOTAL_LEAVE);
    GetRes(&tab, "上周等级排行", 0);
    m_weekTab = MakeTab("上周等级排行", centre + tab.width / 2, top + 117, CMD_RANKING_TAB_WEEK,
                        CMD_RANKING_TAB_WEEK_ENTER, CMD_RANKING_TAB_WEEK_LEAVE);
    CreateButtons();
    return 1;
}

// Binds press, enter and leave on the picture to three commands for this panel. The answer is null
// when the picture cannot be made, which is why the tab pointers are tested before use. It needs
// m_canvas to exist.
PictureEntity* CRankingPanel::MakeTab(const char* picture, int cx, int cy, int32_t press,
                                      int32_t enter, int32_t leave) {
    PictureView v;
    GetRes(&v, picture, 0);
    auto* tab = CreatePicture(&v);
    if (!tab) return nullptr;
    tab->MoveTo(cx, cy);
    tab->SetZ(kPanelZ + 0.1);
    tab->BindEventTo(EVT_LBUTTONDOWN, GetId(), press, 0, 0);
    tab->BindEventTo(EVT_MOUSEENTER, GetId(), enter, 0, 0);
    tab->BindEventTo(EVT_MOUSELEAVE, GetId(), leave, 0, 0);
    m_canvas->AddChild(tab, LINK_PART);
    return tab;
}

void CRankingPanel::CreateButtons() {
    if (!m_canvas) return;
    const int w = m_canvas->GetCanvasWidth(), h = m_canvas->GetCanvasHeight();
    const int left = int(m_canvas->GetX()) - w / 2, top = int(m_canvas->GetY()) - h / 2;
    const struct {
        const char* picture;
        int x, y;
    } buttons[] = {{"结算框关闭", left + w - 44, top + 100},
                   {"确定按钮", left + w / 2, top + h - 30}};
    for (const auto& b : buttons) {
        // The corner button and the confirm button send the same command, so both simply hide the
        // panel.
        PictureButton* button = MakePanelButton(this, b.picture, CMD_RANKING_CLOSE, kPanelZ + 0.01);
        button->MoveTo(b.x, b.y);
        m_canvas->AddChild(button, LINK_PART);
    }
}

int32_t CRankingPanel::OwnUserId() {
    const CGameApp* app = GetGameApp();
    return app ? app->GetUserID() : 0;
}

std::string CRankingPanel::OwnUserName(int32_t userId) {
    const CGameApp* app = GetGameApp();
    return app ? app->GetUserName(userId) : std::string();
}

void CRankingPanel::Hide() {
    for (PictureEntity* icon : m_icons)
        if (icon) icon->Hide();
    AttachableObject::Hide();
}

void CRankingPanel::ShowTab(int tab) {
    if (!m_canvas) return;
    // Repainting the frame also removes the previous tab's text, which is drawn on the same
    // canvas.
    RedrawPanelBody(this, m_canvas, kFrame);
    // Showing the panel shows its parts; the icons are then hidden and shown row by row.
    Show();
    for (PictureEntity* icon : m_icons)
        if (icon) icon->Hide();
    m_tab = tab == 2 ? 2 : 1;
    // Frame 0 marks the current tab and frame 2 the other one; frame 1 is used while the mouse is
    // over the tab that is not current.
    if (m_totalTab) m_totalTab->SetFrame(m_tab == 1 ? 0 : 2);
    if (m_weekTab) m_weekTab->SetFrame(m_tab == 2 ? 0 : 2);
    m_lines.clear();
    // Tab 0 shows the board without rows, with the overall tab marked as current. A later Fill
    // then fills that tab, since m_tab is already 1.
    if (tab == 0) {
        Redraw();
        return;
    }
    const int32_t own = OwnUserId();
    PictureView icon;
    GetRes(&icon, kIcon, 0);
    // Without a picture record the count is 0, which makes LayOutRankTab turn every icon off.
    const int frames = icon.record ? icon.record->frameCount : 0;
    m_lines = LayOutRankTab(m_body, m_tab, own, OwnUserName(own), frames);
    m_canvas->SetFont(16, 400, "宋体");
    for (const RankLine& line : m_lines) {
        m_canvas->SetPen(line.colour, 1.0);
        m_canvas->DrawTextCentred(70, line.y + 9, line.rank.c_str());
        m_canvas->DrawTextAt(120, line.y, line.name.c_str());
        // The level text begins just right of the row's level icon, not under it.
        m_canvas->DrawTextAt(kLevelTextLeft, line.y, line.level.c_str());
        m_canvas->DrawTextAt(400, line.y, line.value.c_str());
        // `line.icon` picks the picture made for that row, and a negative frame leaves it hidden
        // as set above.
        if (PictureEntity* i = m_icons[line.icon]; i && line.iconFrame >= 0) {
            i->SetFrame(line.iconFrame);
            i->Show();
        }
    }
    Redraw();
}

void CRankingPanel::Redraw() {
    if (m_canvas) m_canvas->Invalidate();
    Invalidate();
}

bool CRankingPanel::Fill(const uint8_t* body, size_t length) {
    // If the record cannot be read, the board is not redrawn or shown; on success ShowTab also
    // makes the panel visible.
    if (!plat::ReadRecord(m_body, body, length)) return false;
    ShowTab(m_tab);
    return true;
}

int CRankingPanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    const bool onTotal = m_tab == 1, onWeek = m_tab == 2;
    switch (event->code) {
        case CMD_RANKING_CLOSE:
            Hide();
            return 1;
        case CMD_RANKING_TAB_TOTAL:
            // Pressing the tab already shown does nothing, which saves a full repaint.
            if (!onTotal) ShowTab(1);
            return 1;
        case CMD_RANKING_TAB_WEEK:
            if (!onWeek) ShowTab(2);
            return 1;
        case CMD_RANKING_TAB_TOTAL_ENTER:
        case CMD_RANKING_TAB_TOTAL_LEAVE:
            // Hover changes only the tab that is not current, so the current one keeps frame 0 as
            // the mouse passes over it.
            if (!onTotal && m_totalTab)
                m_totalTab->SetFrame(event->code == CMD_RANKING_TAB_TOTAL_ENTER ? 1 : 2);
            return 1;
        case CMD_RANKING_TAB_WEEK_ENTER:
        case CMD_RANKING_TAB_WEEK_LEAVE:
            if (!onWeek && m_weekTab)
                m_weekTab->SetFrame(event->code == CMD_RANKING_TAB_WEEK_ENTER ? 1 : 2);
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}
