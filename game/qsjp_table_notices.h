// CQsjpTableNotices: the table view's notice boxes, a part the view owns: the level-up box with
// the newly unlocked privilege and its animations, the level explanation, the announcement, the
// experience gift notice and last week's ranking boxes (4th or lower: the rank box; 1st to 3rd:
// the top-three box), each closed by its command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CQsjpTableView;
class CanvasEntity;
class EntityBase;

class CQsjpTableNotices {
public:
    explicit CQsjpTableNotices(CQsjpTableView& view) : m_view(view) {}

    // The own level risen above any shown before: the box, the avatar's animation and the
    // level-up animation (kept for PlayLevelUpPending when deferred).
    void ShowLevelUp(int defer);
    void PlayLevelUpAnimation();
    void PlayLevelUpPending();
    void ShowLevelHelp();
    // The announcement ("|" breaks its lines) and the broadcast text, kept; the box shown.
    void SetTexts(const std::string& notice, const std::string& broadcast);
    void ShowNotice();
    void PrepareExpGiftNotice();
    // The experience gift told once ([ExpGift] of the game's settings); off hides it. Closing it
    // offers the sign-in panel to a player who has not signed in.
    void ShowRankMark(int on);
    void CloseExpGift();
    // Last week's place in the level ranking, kept; a player ranked gets its box, with the
    // server's rank text of [LastWeekRank] in the game's settings.
    void SetWeekRank(int32_t value);
    void ShowRankReward();
    void PrepareTopThreeNotice();
    // The rank boxes closed for the ranking panel.
    void CloseRankBoxes();
    // The commands' closes.
    void CloseNotice();
    void CloseLevelUp();
    void CloseLevelHelp();
    void CloseRankReward();
    void CloseTopThree();
    // The boxes at their places in the view's rectangle.
    void Place(int left, int top, int width, int height);

    // The lines the level-up box, the announcement box and the rank boxes wrote last.
    const std::vector<std::string>& LevelUpLines() const { return m_levelUpLines; }
    const std::vector<std::string>& NoticeLines() const { return m_noticeLines; }
    const std::vector<std::string>& RankBoxLines() const { return m_rankBoxLines; }
    CanvasEntity* LevelUpBox() const { return m_levelUpBox; }
    CanvasEntity* NoticeBox() const { return m_noticeBox; }
    CanvasEntity* ExpGiftBox() const { return m_expGiftBox; }
    CanvasEntity* RankRewardBox() const { return m_rankRewardBox; }
    CanvasEntity* TopThreeBox() const { return m_topThreeBox; }
    int IsLevelUpPending() const { return m_levelUpPending; }

private:
    // A rank box made on first use (close and ranking buttons), drawn with its two lines and
    // centred in the view, hidden; null without its picture.
    CanvasEntity* FillRankBox(CanvasEntity*& box, const char* background, int32_t closeCommand,
                              const std::string& first);
    void PlayOnceAndHide(EntityBase* picture);

    CQsjpTableView& m_view;
    CanvasEntity* m_expGiftBox = nullptr;
    CanvasEntity* m_levelUpBox = nullptr;
    EntityBase* m_avatarLevelUp = nullptr;
    CanvasEntity* m_levelUpText = nullptr;
    CanvasEntity* m_noticeBoxText = nullptr;
    std::vector<std::string> m_levelUpLines;
    std::vector<std::string> m_noticeLines;
    std::string m_announcement;
    std::string m_broadcastText;
    int m_lastLevelSeen = -1;  // -1 until the first level is known
    int m_highestLevelShown = -1;
    int m_levelUpPending = 0;
    EntityBase* m_levelUpAnimation = nullptr;
    CanvasEntity* m_levelHelpBox = nullptr;
    CanvasEntity* m_rankRewardBox = nullptr;
    CanvasEntity* m_noticeBox = nullptr;
    CanvasEntity* m_topThreeBox = nullptr;
    std::vector<std::string> m_rankBoxLines;
    int32_t m_weekRank = 0;
};
