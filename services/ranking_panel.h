// The level ranking board of the table view: two tabs (overall, last week), ten rows each and
// the user's own row, filled from the body of notification 401008.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/attachable_object.h"
#include "services/rank_records.h"

class CanvasEntity;
class PictureEntity;

enum : int32_t {
    CMD_RANKING_CLOSE = 80000179,
    CMD_RANKING_TAB_TOTAL = 80000181,
    CMD_RANKING_TAB_WEEK = 80000182,
    CMD_RANKING_TAB_TOTAL_ENTER = 80000183,
    CMD_RANKING_TAB_TOTAL_LEAVE = 80000184,
    CMD_RANKING_TAB_WEEK_ENTER = 80000185,
    CMD_RANKING_TAB_WEEK_LEAVE = 80000186,
};

// One drawn row: its top, colour and four texts; the row's icon (0-9 a list row, 10 the own
// row) shows `iconFrame`, or is hidden when that is -1.
struct RankLine {
    int icon = 0;
    int y = 0;
    uint32_t colour = 0;
    std::string rank, name, level, value;
    int iconFrame = -1;
};

constexpr uint32_t kRankTextColour = 2325339, kRankOwnColour = 35314;
constexpr int kRankOwnRowY = 494;

// The rows of tab 1 (overall) or 2 (last week). A level outside the icon's `iconFrames` frames
// hides that icon.
std::vector<RankLine> LayOutRankTab(const ranking::RankListBody& body, int tab, int32_t ownUserId,
                                    const std::string& ownName, int iconFrames);

class CRankingPanel : public AttachableObject {
public:
    static constexpr int kIcons = ranking::RankListBody::kRows + 1;

    CRankingPanel() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    virtual void CreateButtons();
    virtual void Hide();
    // 0: the overall tab shown without rows; 1: the overall tab; 2: last week's.
    virtual void ShowTab(int tab);

    // The body of notification 401008; a short body is dropped. Redraws the current tab.
    bool Fill(const uint8_t* body, size_t length);

    int GetTab() const { return m_tab; }
    CanvasEntity* GetCanvas() const { return m_canvas; }
    PictureEntity* GetIcon(int i) const { return i >= 0 && i < kIcons ? m_icons[i] : nullptr; }
    PictureEntity* GetTotalTab() const { return m_totalTab; }
    PictureEntity* GetWeekTab() const { return m_weekTab; }
    const std::vector<RankLine>& GetLines() const { return m_lines; }

protected:
    // The own user's id and name, from the application.
    virtual int32_t OwnUserId();
    virtual std::string OwnUserName(int32_t userId);

private:
    PictureEntity* MakeTab(const char* picture, int cx, int cy, int32_t press, int32_t enter,
                           int32_t leave);
    void Redraw();

    int m_tab = 1;
    CanvasEntity* m_canvas = nullptr;
    PictureEntity* m_icons[kIcons] = {};
    PictureEntity* m_totalTab = nullptr;
    PictureEntity* m_weekTab = nullptr;
    ranking::RankListBody m_body;
    std::vector<RankLine> m_lines;
};
