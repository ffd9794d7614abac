// The table view's notice boxes: the level-up box with the newly unlocked privilege and its
// animations, the level explanation, the announcement, the experience gift notice and last
// week's ranking boxes.
#include "game/qsjp_table_notices.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/event_record.h"
#include "engine_ui/picture_button.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/player_records.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "platform/ini.h"
#include "services/sign_in_panel.h"

namespace {

// Builds the table's notice boxes, fills in their text and decides when they appear. A box is made
// on first use and kept in a member; later calls redraw, move and show the same box, and if making
// it fails the pointer stays null. The buttons on a box send command codes, and the view's command
// table leads these back to the Close methods, which only hide. Level changes and last week's rank
// are remembered here so that each leads to the right box, and Place puts the existing boxes back
// in position when the layout changes.
constexpr double kLevelUpZ = 1001;
constexpr double kAvatarLevelUpZ = 1000;
constexpr double kLevelUpAnimationZ = 100010;
constexpr double kLevelHelpZ = 69990;
constexpr double kNoticeZ = 70010;
constexpr double kExpGiftZ = 100000;
constexpr double kRankBoxZ = 69995;
constexpr const char* kExpGiftSection = "ExpGift";
constexpr uint32_t kBoxTextColour = 0x237b5b;

// The level is the index, with an unused slot 0, so the text for level 2 is texts[2]. Levels
// outside 1 to 9 give null, which callers have to test.
const char* PrivilegeText(int level) {
    static const char* const texts[] = {
        nullptr,
        "解锁了签到功能。",
        "解锁了理牌功能。",
        "解锁了出牌动画。",
        "游戏胜利时额外获得1点经验值。",
        "通过签到获得的银子奖励增加50%。",
        "通过任务获得的银子奖励增加50%。",
        "游戏失败时少扣1点经验值。",
        "解锁了第四个日常任务。",
        "通过签到和任务获得的银子奖励增加100%。",
    };
    return level >= 1 && level <= 9 ? texts[level] : nullptr;
}

// Clearing removes what was drawn on the box before, so text drawn directly on it has to be drawn
// again after this call. Without the background picture the box just stays cleared.
void Redraw(CanvasEntity* box, EngineObject* owner, const char* background) {
    box->Clear();
    PictureView view;
    owner->GetRes(&view, background, 0);
    if (view.record) box->DrawPicture(&view, 0, 0, -1, -1, 0, 1.0);
}

}  // namespace

// Shows the picture at once and queues the rest: NextGroup separates the hiding from the
// animation, so that the picture goes away after it has played.
void CQsjpTableNotices::PlayOnceAndHide(EntityBase* picture) {
    picture->Show();
    m_view.BeginGroup();
    m_view.ActionAnimate(picture, 0, 1, 0, 0, nullptr);
    m_view.NextGroup();
    m_view.ActionShow(picture, false, nullptr);
    m_view.EndGroup();
}

void CQsjpTableNotices::ShowLevelUp(int defer) {
    if (m_view.IsSpectator()) return;
    CGameApp* app = m_view.GetApp();
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    if (!own) return;
    const int level = own->levelId;
    // Called again with the same level, it does nothing, so repeated updates of the seat do not
    // reopen the box.
    if (level == m_lastLevelSeen) return;
    const int previous = m_lastLevelSeen;
    m_lastLevelSeen = level;
    // The first level the view learns is where the player stands, not a rise.
    if (previous < 0) {
        m_highestLevelShown = level;
        return;
    }
    // A level is celebrated once. After 3 has been reached, a fall to 2 and a return to 3 show
    // nothing, since 3 is not above the highest level shown; 4 shows the box again.
    if (level < previous || level <= m_highestLevelShown) return;
    m_highestLevelShown = level;

    if (!m_levelUpBox) {
        m_levelUpBox = m_view.MakeNoticeBox("升级说明框", kLevelUpZ, false);
        if (!m_levelUpBox) return;
        m_view.AddNoticeButton(m_levelUpBox, "我知道了", CMD_LEVEL_UP_OK, 1, -10, -32);
        m_levelUpText = m_view.AddNoticeText(m_levelUpBox, 139, 60, int(m_levelUpBox->GetX()),
                                             int(m_levelUpBox->GetTop()) + 40);
    }
    Redraw(m_levelUpBox, &m_view, "升级说明框");
    m_levelUpLines.clear();
    const char* privilege = PrivilegeText(level);
    // These levels unlock a function, and the text reads as one sentence with the congratulation.
    // The other levels get a heading line and the privilege below it.
    if (level == 1 || level == 2 || level == 3 || level == 8) {
        m_levelUpLines.push_back(std::string("恭喜您") + (privilege ? privilege : ""));
    } else {
        m_levelUpLines.push_back("恭喜您解锁新特权：");
        if (privilege) m_levelUpLines.push_back(privilege);
    }
    if (m_levelUpText) {
        m_levelUpText->Clear();
        m_levelUpText->SetPen(0x333333, 1.0);
        m_levelUpText->SetFont(13, 400, "宋体");
        // A single line sits in the middle at y = 10, and two lines sit at 2 and 20. There are no
        // more than two lines, which is all this array has room for.
        const int ys[2] = {m_levelUpLines.size() == 1 ? 10 : 2, 20};
        for (size_t i = 0; i < m_levelUpLines.size(); ++i)
            m_levelUpText->DrawTextAt(0, ys[i], m_levelUpLines[i].c_str());
    }
    plat::RECT r;
    m_view.GetRect(&r);
    m_levelUpBox->MoveTo(m_view.ViewCentre().x + 200, r.bottom - 78);
    m_levelUpBox->Show();
    m_levelUpBox->Invalidate();

    // Made apart from the box, and a missing picture only leaves out this animation.
    if (!m_avatarLevelUp) {
        PictureView view;
        m_view.GetRes(&view, "头像升级动画", 0);
        if (view.record && (m_avatarLevelUp = m_view.CreatePicture(&view))) {
            m_avatarLevelUp->SetTopmost();
            m_avatarLevelUp->SetZ(kAvatarLevelUpZ);
            m_avatarLevelUp->Hide();
        }
    }
    if (m_avatarLevelUp) {
        m_avatarLevelUp->MoveTo(m_view.ViewCentre().x + 110, r.bottom - 30);
        PlayOnceAndHide(m_avatarLevelUp);
    }
    // Only the large animation waits. The box and the avatar's animation are already on show, and
    // PlayLevelUpPending plays the rest later.
    if (defer)
        m_levelUpPending = 1;
    else
        m_view.PlayLevelUpAnimation();
}

void CQsjpTableNotices::PlayLevelUpAnimation() {
    // Cleared before anything can return, so a missing picture does not leave the animation
    // pending.
    m_levelUpPending = 0;
    if (!m_levelUpAnimation) {
        PictureView view;
        m_view.GetRes(&view, "升级动画", 0);
        // Tried again at the next call, because the member stays null when the picture cannot be
        // made.
        if (!view.record || !(m_levelUpAnimation = m_view.CreatePicture(&view))) return;
        m_levelUpAnimation->SetTopmost();
        m_levelUpAnimation->SetZ(kLevelUpAnimationZ);
    }
    m_levelUpAnimation->MoveTo(m_view.ViewCentre().x, m_view.ViewCentre().y);
    PlayOnceAndHide(m_levelUpAnimation);
}

void CQsjpTableNotices::ShowLevelHelp() {
    if (!m_levelHelpBox) {
        m_levelHelpBox = m_view.MakeNoticeBox("等级说明框", kLevelHelpZ, true);
        if (!m_levelHelpBox) return;
        // The corner button and the confirm button send the same code, so one handler closes the
        // box for both.
        m_view.AddNoticeButton(m_levelHelpBox, "结算框关闭", CMD_LEVEL_HELP_CLOSE, 0.1, -20, 63);
        m_view.AddNoticeButton(m_levelHelpBox, "确定按钮", CMD_LEVEL_HELP_CLOSE, 0.1,
                               CQsjpTableView::kBoxCentre, -20);
    }
    Redraw(m_levelHelpBox, &m_view, "等级说明框");
    m_levelHelpBox->MoveTo(m_view.ViewCentre().x, m_view.ViewCentre().y);
    m_levelHelpBox->Show();
    m_levelHelpBox->Invalidate();
}

void CQsjpTableNotices::SetTexts(const std::string& notice, const std::string& broadcast) {
    // The texts are only stored. A box that is already open keeps its old text until ShowNotice
    // runs again.
    m_announcement = notice;
    m_broadcastText = broadcast;
}

void CQsjpTableNotices::ShowNotice() {
    if (!m_noticeBox) {
        m_noticeBox = m_view.MakeNoticeBox("公告框", kNoticeZ, true);
        if (!m_noticeBox) return;
        m_view.AddNoticeButton(m_noticeBox, "确定按钮", CMD_NOTICE_OK, 1,
                               CQsjpTableView::kBoxCentre, -10);
        // The text has a canvas of its own, so redrawing the box's background does not clear it;
        // that is done separately below.
        m_noticeBoxText = m_view.AddNoticeText(m_noticeBox, 342, 96, int(m_noticeBox->GetX()),
                                               int(m_noticeBox->GetY()));
    }
    Redraw(m_noticeBox, &m_view, "公告框");
    // Every "|" breaks the line.
    m_noticeLines.assign(1, std::string());
    std::string text;
    // The text is built twice, as one string for drawing and as separate lines: "a|b" becomes
    // "a\r\nb" and the two lines "a" and "b". An empty announcement leaves one empty line and
    // still opens the box.
    for (char c : m_announcement) {
        if (c == '|') {
            text += "\r\n";
            m_noticeLines.emplace_back();
        } else {
            text.push_back(c);
            m_noticeLines.back().push_back(c);
        }
    }
    if (m_noticeBoxText) {
        m_noticeBoxText->Clear();
        m_noticeBoxText->SetFont(14, 400, "宋体");
        m_noticeBoxText->SetPen(kBoxTextColour, 1.0);
        m_noticeBoxText->SetSpacing(1, 8);
        m_noticeBoxText->DrawTextAt(0, 0, text.c_str());
    }
    m_noticeBox->MoveTo(m_view.ViewCentre().x, m_view.ViewCentre().y);
    m_noticeBox->Show();
    m_noticeBox->Invalidate();
}

// Fills the box but leaves it hidden; ShowRankMark decides whether it is shown.
void CQsjpTableNotices::PrepareExpGiftNotice() {
    if (m_view.IsSpectator()) return;
    if (!m_expGiftBox) {
        m_expGiftBox = m_view.MakeNoticeBox("排行榜前三通知", kExpGiftZ, true);
        if (!m_expGiftBox) return;
        m_view.AddNoticeButton(m_expGiftBox, "结算框关闭", CMD_EXP_GIFT_CLOSE, 0.1, -12, 10);
        m_view.AddNoticeButton(m_expGiftBox, "确定按钮", CMD_EXP_GIFT_CLOSE, 0.1,
                               CQsjpTableView::kBoxCentre, -22);
    }
    Redraw(m_expGiftBox, &m_view, "排行榜前三通知");
    CGameApp* app = m_view.GetApp();
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    m_expGiftBox->SetPen(kBoxTextColour, 1.0);
    m_expGiftBox->SetFont(16, 400, "宋体");
    m_expGiftBox->DrawTextAt(40, 60, "根据您之前在争先牌中的游戏经历，系统赠");
    CQsjpPlayerBoard* board = m_view.OwnBoard();
    // The name is a fixed array that may be filled to its end without a terminator, so its length
    // is bounded by the array's size.
    const std::string title =
        own ? std::string(own->levelName, strnlen(own->levelName, sizeof own->levelName)) : "";
    char line[160];
    // The level shown is one above levelId, so levelId 4 reads as Lv.5. The addition is done in 64
    // bits and clamped, so the largest value does not overflow. Without a board the experience
    // reads 0, and without a seat record the level reads 1.
    std::snprintf(line, sizeof line, "送给您%d点经验，您当前的等级为Lv.%d %s",
                  board ? board->GetExperience() : 0,
                  own ? ClampToInt32(int64_t(own->levelId) + 1) : 1, title.c_str());
    m_expGiftBox->DrawTextAt(36, 83, line);
    m_expGiftBox->DrawTextAt(139, 107, "祝您游戏愉快。");
    m_expGiftBox->MoveTo(m_view.ViewCentre().x, m_view.ViewCentre().y);
    m_expGiftBox->Hide();
}

// ---- Last week's ranking ----

CanvasEntity* CQsjpTableNotices::FillRankBox(CanvasEntity*& box, const char* background,
                                             int32_t closeCommand, const std::string& first) {
    // The box is passed by reference, so the new pointer lands in the caller's member. The
    // background and the close code set the two boxes apart, and the code is bound only when the
    // box is made.
    if (!box) {
        box = m_view.MakeNoticeBox(background, kRankBoxZ, true);
        if (!box) return nullptr;
        m_view.AddNoticeButton(box, "结算框关闭", closeCommand, 0.1, -12, 10);
        m_view.AddNoticeButton(box, "排行榜按钮", CMD_VIEW_RANKING, 0.1, CQsjpTableView::kBoxCentre,
                               -22);
    }
    Redraw(box, &m_view, background);
    // The server's rank text as the notification left it in the game's settings.
    CGameApp* app = m_view.GetApp();
    // The entry is looked up by the user's id, so several users on one machine keep separate
    // texts. Without an entry the result is empty.
    const std::string text =
        app ? plat::GetPrivateProfileString("LastWeekRank", std::to_string(app->GetUserID()), "",
                                            app->GetGameIniPath())
            : std::string();
    m_rankBoxLines.assign(1, first);
    // An empty text adds no line, so the box then holds the first line alone.
    if (!text.empty()) m_rankBoxLines.push_back(text);
    box->SetPen(kBoxTextColour, 1.0);
    box->SetFont(16, 400, "宋体");
    // The lines stand 26 apart: the first at y = 60, the second at 86.
    for (size_t i = 0; i < m_rankBoxLines.size(); ++i)
        box->DrawTextAt(40, 60 + 26 * int(i), m_rankBoxLines[i].c_str());
    box->MoveTo(m_view.ViewCentre().x, m_view.ViewCentre().y);
    // Handed back hidden, so the caller decides when it appears.
    box->Hide();
    box->Invalidate();
    return box;
}

void CQsjpTableNotices::ShowRankReward() {
    // A rank below 1 counts as no rank.
    if (m_view.IsSpectator() || m_weekRank < 1) return;
    char line[96];
    std::snprintf(line, sizeof line, "您在上周的等级排行中名列第%d名。", int(m_weekRank));
    if (CanvasEntity* box = FillRankBox(m_rankRewardBox, "上周排名框", CMD_RANK_REWARD_CLOSE, line))
        m_view.ShowButton(box, true);
}

// Only fills the box, for ranks 1 to 3; SetWeekRank shows it afterwards.
void CQsjpTableNotices::PrepareTopThreeNotice() {
    if (m_view.IsSpectator() || m_weekRank < 1 || m_weekRank > 3) return;
    char line[96];
    std::snprintf(line, sizeof line, "恭喜您在上周的等级排行中荣获第%d名！", int(m_weekRank));
    FillRankBox(m_topThreeBox, "上周前三通知", CMD_TOP_THREE_CLOSE, line);
}

void CQsjpTableNotices::SetWeekRank(int32_t value) {
    // Stored before the methods below run, because they read the rank from the member and not from
    // an argument.
    m_weekRank = value;
    if (m_view.IsSpectator() || value < 1) return;
    // Rank 4 and lower places get the plain box, ranks 1 to 3 the congratulation.
    if (value > 3) {
        m_view.ShowRankReward();
        return;
    }
    m_view.PrepareTopThreeNotice();
    m_view.ShowButton(m_topThreeBox, true);
}

void CQsjpTableNotices::ShowRankMark(int on) {
    if (!on) {
        m_view.ShowButton(m_expGiftBox, false);
        return;
    }
    if (m_view.IsSpectator()) return;
    m_view.PrepareExpGiftNotice();
    CGameApp* app = m_view.GetApp();
    // Leaves before the key is touched, so a box that could not be made does not use up the single
    // showing.
    if (!app || !m_expGiftBox) return;
    // The gift is told once: the user's key in the game's settings remembers it.
    const std::string file = app->GetGameIniPath();
    const std::string key = std::to_string(app->GetUserID());
    if (plat::GetPrivateProfileInt(kExpGiftSection, key.c_str(), 0, file.c_str()) != 0) return;
    // The key is written per user before the box is shown, and any later call finds it and stops
    // above.
    plat::WritePrivateProfileString(kExpGiftSection, key.c_str(), "1", file.c_str());
    m_view.ShowButton(m_expGiftBox, true);
}

void CQsjpTableNotices::PlayLevelUpPending() {
    // PlayLevelUpAnimation clears the flag, so a second call does not play the animation again.
    if (m_levelUpPending) m_view.PlayLevelUpAnimation();
}

void CQsjpTableNotices::CloseExpGift() {
    m_view.ShowButton(m_expGiftBox, false);
    CGameApp* app = m_view.GetApp();
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    CSignInPanel* signIn = m_view.m_signInPanel;
    // Closing the gift leads on to the sign-in panel, but only if the sign-in is not yet claimed
    // and the level is at least 1, the level whose text announces that function.
    if (signIn && !signIn->GetState().claimed && own && own->levelId >= 1) m_view.ShowSignInPanel();
}

void CQsjpTableNotices::CloseRankBoxes() {
    m_view.ShowButton(m_rankRewardBox, false);
    m_view.ShowButton(m_topThreeBox, false);
}

void CQsjpTableNotices::CloseNotice() {
    // Hiding keeps the box, its buttons and its text canvas for the next ShowNotice.
    m_view.ShowButton(m_noticeBox, false);
}

void CQsjpTableNotices::CloseLevelUp() {
    m_view.ShowButton(m_levelUpBox, false);
}

void CQsjpTableNotices::CloseLevelHelp() {
    m_view.ShowButton(m_levelHelpBox, false);
}

void CQsjpTableNotices::CloseRankReward() {
    m_view.ShowButton(m_rankRewardBox, false);
}

void CQsjpTableNotices::CloseTopThree() {
    m_view.ShowButton(m_topThreeBox, false);
}

void CQsjpTableNotices::Place(int L, int T, int W, int H) {
    const int B = T + H;
    CQsjpTableView::Place(m_expGiftBox, L + W / 2, T + H / 2);
    // The offsets repeat those in ShowLevelUp and have to change together with them, or the box
    // would jump on the next layout. With L = 0 and W = 1000 its x is 700.
    CQsjpTableView::Place(m_levelUpBox, L + W / 2 + 200, B - 78);
    CQsjpTableView::Place(m_avatarLevelUp, L + W / 2 + 110, B - 30);
    // The element type is spelled out because the members are pointers to different classes, and a
    // plain braced list would not deduce a common one.
    for (EntityBase* box : std::initializer_list<EntityBase*>{
             m_levelUpAnimation, m_levelHelpBox, m_rankRewardBox, m_noticeBox, m_topThreeBox})
        CQsjpTableView::Place(box, L + W / 2, T + H / 2);
}
