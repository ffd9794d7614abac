// The game's frame scene: its packs, children, logo, player card and help button.
#include "game/qsjp_game_frame.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/engine_util.h"
#include "engine/picture_entity.h"
#include "engine/tween_actions.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_font.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/fs.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "services/charge_panel.h"
#include "side_panel/qsjp_side_panel.h"

namespace {

constexpr double kDetailZ = 70000;
constexpr double kFadeStep = 0.2;
constexpr uint32_t kNameColor = 3725542;
constexpr uint32_t kFirstLinesColor = 6023382;
constexpr uint32_t kTextColor = 13495505;
constexpr int kLineX = 145;
constexpr int kLineGap = 18;
constexpr int kAutoPlayMarkGap = 6;  // between the auto-play mark and the logo below it

// "%.2f%%" of part x 100 / whole, or the fallback when the whole is 0.
std::string Rate(int64_t part, int64_t whole, const char* fallback) {
    // Only a whole of 0 needs the fallback, which each caller chooses; 3 of 8 gives "37.50%".
    if (whole == 0) return fallback;
    return FormatText("%.2f%%", double(part) * 100.0 / double(whole));
}

}  // namespace

// The order is fixed: kFramePack, kCommonPack and kCardMasterPack are indexes into this list, so a
// pack moved or inserted here must be matched there.
const char* const CQsjpGameFrame::kPacks[kPackCount] = {
    "skins\\frame.pnr",        "skins\\common.pnr",        "skins\\cardmaster.pnr",
    "skins\\聊天框资源包.pnr", "skins\\pnface_pelpel.pnr", "skins\\pnfaces_pelpel.pnr",
    "skins\\FemaleSound.pnr",  "skins\\MaleSound.pnr",     "skins\\大分辨率对应.pnr",
    "skins\\charge.pnr",
};

CQsjpGameFrame::~CQsjpGameFrame() = default;

int CQsjpGameFrame::OnCreate() {
    return CGameFrame::OnCreate();
}
void CQsjpGameFrame::UpdateLayout() {
    CGameFrame::UpdateLayout();
}
void CQsjpGameFrame::InitSkinValues() {
    CGameFrame::InitSkinValues();
}
void CQsjpGameFrame::DrawFrameTop() {
    CGameFrame::DrawFrameTop();
}
void CQsjpGameFrame::CreateFrameButtons() {
    CGameFrame::CreateFrameButtons();
}

void CQsjpGameFrame::OnCreateScene() {
    CGameApp* app = GetGameApp();
    // Without an application the card counter's pack is left out.
    const bool cardMaster = app && app->IsExtraOptionBit18();
    bool damaged = false;
    for (int i = 0; i < kPackCount; ++i) {
        // CQsjpApp::ShowCardMaster can still load this pack later, from the same entry of kPacks.
        if (i == kCardMasterPack && !cardMaster) continue;
        // A pack that cannot be loaded is reported by the engine; the scene goes on without it,
        // unless it is one of the two without which the table shows nothing to play with.
        const int entries = LoadResourcePack((plat::ProgramDir() + kPacks[i]).c_str());
        // Only noted here, so the remaining packs are still tried and two damaged packs give a
        // single report.
        if ((i == kFramePack || i == kCommonPack) && entries <= 0) damaged = true;
    }
    if (damaged) ReportDamagedPacks();
}

void CQsjpGameFrame::ReportDamagedPacks() {
    CGameApp* app = GetGameApp();
    DailyLog("the main resource packs are missing or damaged: the table is left");
    // The system's box, not the engine's: the engine's boxes draw with the missing pictures.
    plat::MessageBox(app ? app->GetMainWindowHandle() : 0,
                     "游戏资源文件缺失或已损坏，请重新安装游戏。",
                     app ? app->GetGameCode().c_str() : "", plat::MB_OK | plat::MB_ICONERROR);
    // Posted, so the leave comes after the start-up that is still making this scene.
    EventRecord leave;
    // Addressed to this scene itself. OnEvent below has no case for the code, so it passes on to
    // CGameFrame::OnEvent.
    MakeEventRecord(&leave, GetId(), CMD_LEAVE_TABLE, 0, 0);
    PostEvent(&leave);
}

void CQsjpGameFrame::OnSceneCreated() {
    // The side panel first: what the table view writes to the chat while it is made reaches
    // the chat box.
    SetSubSystem(new CQsjpSidePanel);
    SetPanelWidth(GetSidePanelWidth());
    SetPanelWidth2(GetSidePanelWidth());
    SetMainGame(new CQsjpTableView);
}

void CQsjpGameFrame::DrawTablePattern() {
    // The base's pattern comes first, since the logo is painted over it.
    CGameFrame::DrawTablePattern();
    // A match's screens (the sign-up, the countdown, the round titles) stand in the table's
    // middle, where the logo would lie under their words: a match table has no logo.
    CGameApp* app = GetGameApp();
    if (app && app->IsMatchMode()) return;
    PictureView logo;
    // GetRes hands back the view it filled; a null record means there is no such picture and
    // nothing is painted.
    if (!GetMainGame() || !GetRes(&logo, "logo", 0)->record) return;
    const plat::RECT r = LogoRect();
    PaintPicture(&logo, r.left, r.top, kLogoWidth, kLogoHeight, 0);
    RedrawAll();
}

// Shared by the logo and the auto-play mark, so the two keep their distance when the view changes
// size. The right edge is counted from the left one, not from the middle: a width of 201 runs from
// cx - 100 to cx + 101 and stays 201, where two halves would lose a pixel. The top lies 50 above
// the middle whatever the logo's height.
plat::RECT CQsjpGameFrame::LogoRect() {
    // The view's rectangle, not its entity: a panel's entity is not placed by its rectangle.
    const plat::RECT r = MainGameRect();
    const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    return plat::RECT{cx - kLogoWidth / 2, cy - 50, cx - kLogoWidth / 2 + kLogoWidth,
                      cy - 50 + kLogoHeight};
}

// The base shows or hides the mark; this only moves a mark that is being shown, and so has to come
// after it.
void CQsjpGameFrame::ShowAutoPlayMark(int on) {
    CGameFrame::ShowAutoPlayMark(on);
    PictureEntity* mark = GetAutoPlayMark();
    if (!on || !mark || !GetMainGame()) return;
    const plat::RECT logo = LogoRect();
    // The target is the mark's centre, hence the half height: with the logo's top at 250 and a
    // mark 40 high, the centre goes to 224 and its lower edge to 244, 6 above the logo.
    mark->MoveTo((logo.left + logo.right) / 2.0,
                 logo.top - kAutoPlayMarkGap - mark->GetHeight() / 2);
    mark->Invalidate();
}

void CQsjpGameFrame::OnPlayerBoardClicked(int32_t userId, int x, int y) {
    CGameApp* app = GetGameApp();
    const PlayerRecord* player = app ? app->FindPlayer(userId) : nullptr;
    if (!player) {
        // Both ids go back to -1, so the frame no longer remembers a player whose details are
        // hidden.
        m_detailUserId = m_detailCharacterId = -1;
        HideDetailBoard();
        return;
    }
    // Creates the board on the first call and draws it; its size is read only afterwards.
    ShowPlayerDetail2(*player);
    CanvasEntity* board = m_detailBoard;
    if (!board) return;
    const int bw = int(board->GetWidth()), bh = int(board->GetHeight());
    const plat::RECT r = MainGameRect();
    PictureView small, mine;
    GetRes(&small, "PlayerBoardSmall", 0);
    GetRes(&mine, "MyPlayerBoard", 0);
    const int sh = small.height, mh = mine.height;
    // The centre that puts the board's top left corner on the click.
    int px = x + bw / 2, py = y + bh / 2;
    // The limits keep the board clear of the seat boards at the view's edges. In a view from 0 to
    // 800 with a board 300 wide and sh 60, px stays within 204..598, so a click at 700 gives 850
    // and then 598. Where both limits cannot be met the later one wins: the right one across, the
    // top one down.
    py = std::min(py, int(r.bottom) - bh / 2 - mh + 10);
    px = std::max(px, int(r.left) + bw / 2 + sh - 6);
    px = std::min(px, int(r.right) - bw / 2 - sh + 8);
    py = std::max(py, int(r.top) + bh / 2 + sh);
    board->MoveTo(px, py);
    board->SetZ(kDetailZ);
    // Transparent before it is shown, so it does not flash up at full strength ahead of the fade.
    board->SetAlpha(0.0);
    board->Show();
    // Ends a fade still running from an earlier click; otherwise two would set the alpha at once.
    StopActions(board->GetId());
    ActionFadeTo(board, kFadeStep, 1.0, 0, nullptr);
    board->Invalidate();
}

void CQsjpGameFrame::ShowPlayerDetail2(const PlayerRecord& record) {
    // Must be read before DetailBoard, which makes the board when there is none. The help button
    // is then made once with the board and not again for each player.
    const bool fresh = m_detailBoard == nullptr;
    CanvasEntity* board = DetailBoard(false);
    if (!board) return;
    PictureView v;
    if (fresh) {
        GetRes(&v, "等级说明按钮", 0);
        EventRecord click;
        MakeEventRecord(&click, GetId(), CMD_LEVEL_HELP, 0, 0);
        auto* button = new PictureButton;
        AddObject(button);
        button->Create(&v, &click, 0, 0);
        button->SetHandCursor(1);
        button->SetSound(1, "SndTouchButton");
        button->SetSound(2, "SndHitButton");
        button->MoveTo(board->GetRight() - v.width / 2.0 - 13, board->GetTop() + 112);
        // Just above the board, which would otherwise cover it.
        button->SetZ(board->GetZ() + 0.1);
        board->AddChild(button, LINK_PART);
    }
    CGameApp* app = GetGameApp();
    m_detailUserId = record.userId;
    m_detailCharacterId = record.characterId;
    // The canvas is used again for the next player, so the old text has to go first.
    board->Clear();
    if (GetRes(&v, "bit_playerdetail", 0)->record) board->DrawPicture(&v, 0, 0, -1, -1, 0, 1);
    board->SetFont(14, 700, "宋体");
    board->SetPen(kNameColor, 1.0);
    board->DrawTextCentred(195, 46, plat::FieldText(record.name).c_str());
    board->SetFont(12, 400, "宋体");
    auto line = [&](int y, const std::string& text) { board->DrawTextAt(kLineX, y, text.c_str()); };
    const std::string silver = FormatText("   银 子 ： %d 两", record.silver);
    const std::string wealth = "财富等级 ： " + GetWealthLevelName(record.silver);
    const std::string level = "   级 别 ： " + plat::FieldText(record.levelName);
    // Where the common lines start, one gap below the last line of either branch: 124 after three
    // lines, 142 after four.
    int y;
    board->SetPen(kFirstLinesColor, 1.0);
    // A silver room puts the silver and wealth first; elsewhere the score and level lead and the
    // other two take the plain text colour.
    if (app && app->IsSilverRoom()) {
        line(70, silver);
        line(88, wealth);
        line(106, level);
        y = 124;
    } else {
        line(70, FormatText("   积 分 ： %d", record.score));
        line(88, level);
        board->SetPen(kTextColor, 1.0);
        line(106, silver);
        line(124, wealth);
        y = 142;
    }
    board->SetPen(kTextColor, 1.0);
    // The first term is widened so that the whole sum is done in 64 bits and large counts cannot
    // overflow.
    const int64_t games = int64_t(record.wins) + record.losses + record.draws;
    // A player without games shows a disconnect rate of 0.00% and a win rate of 100%, as the
    // division has no answer there.
    const std::string lines[] = {
        "断 线 率 ： " + Rate(record.disconnects, games, "0.00%"),
        FormatText("   网 速 ： %d", record.netSpeed),
        FormatText("   赢 局 ： %d", record.wins),
        FormatText("   输 局 ： %d", record.losses),
        FormatText("   和 局 ： %d", record.draws),
        "   胜 率 ： " + Rate(record.wins, games, "100%"),
    };
    for (const std::string& text : lines) {
        line(y, text);
        y += kLineGap;
    }
    const std::string character = GetCharacterPicture(record.characterId, 3);
    // An empty name or a missing picture leaves the space blank; the text does not depend on it.
    if (!character.empty() && GetRes(&v, character.c_str(), 0)->record)
        board->DrawPicture(&v, 10, 10, 135, 270, 0, 1);
    board->Invalidate();
}

// Returns 1 for the two codes handled here; everything else is the base's to answer.
// CMD_LEVEL_HELP comes from the button that ShowPlayerDetail2 puts on the board.
int CQsjpGameFrame::OnEvent(EventRecord* event) {
    switch (event->code) {
        case CMD_PLAYER_DETAIL_CLOSE:
            m_detailPinned = 0;
            HideDetailBoard();
            return 1;
        case CMD_LEVEL_HELP: {
            CGameApp* app = GetGameApp();
            // Without a table view no help is shown, but the detail board still closes.
            if (auto* view = dynamic_cast<CQsjpTableView*>(app ? app->GetGameView() : nullptr))
                view->ShowLevelHelp();
            m_detailPinned = 0;
            HideDetailBoard();
            return 1;
        }
        default:
            return CGameFrame::OnEvent(event);
    }
}

// Shows or hides the view's charge panel, by turns. Nothing happens while there is no table view
// or the view has no panel.
void CQsjpGameFrame::OnHelpClicked() {
    CGameApp* app = GetGameApp();
    auto* view = dynamic_cast<CQsjpTableView*>(app ? app->GetGameView() : nullptr);
    CChargePanel* panel = view ? view->GetChargePanel() : nullptr;
    if (!panel) return;
    if (panel->IsVisible()) {
        panel->Hide();
    } else {
        panel->Show();
    }
    panel->Invalidate();
}

// Writes the title for round 1 whatever the state of the match; without a round line it does
// nothing.
void CQsjpGameFrame::ShowFirstRoundTitle() {
    if (!m_roundLine) return;
    m_roundLine->SetText(FormatText("定局淘汰第%d轮", 1).c_str());
    m_roundLine->Show();
    m_roundLine->Invalidate();
}
