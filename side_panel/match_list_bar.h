// The match list bar "MatchListBar" at the top of the side panel in match mode: the game's name,
// a status line with the running match clock or the number of sign-ups, the own character, the
// own rank and the players left as rolling picture numbers, and the ranking rows in a view
// (CMatchListText) below. The side panel makes it, gives it its place and passes on the match
// commands: CMD_MATCH_LIST_UPDATE → RebuildRows, CMD_MATCH_BEGIN → StartClock,
// CMD_MATCH_STATUS_26 → StopClock, CMD_MATCH_STATUS_28 → ShowSignUpCount.
//
// Everything it shows comes from the application: the ranking list (own row first), its
// advancing count and flag, and the match screen's values (players left, own rank and status,
// the match clock, negative once the match runs). Rows are read by the count the application
// holds; a name of a row is read within its field.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"
#include "engine/object_module.h"

class CanvasEntity;
class CMatchListText;
class PictureNumber;

// The clock's tick, a command the bar sends itself every second.
inline constexpr int32_t CMD_MATCH_CLOCK_TICK = 80000001;
// What pointing at the bar sends the side panel: param1 the own user, whose details it asks for.
inline constexpr int32_t EVT_SIDE_PLAYER_DETAIL = 19840401;

class CMatchListBar : public AttachableObject {
public:
    virtual void Layout();
    virtual void RebuildRows();
    virtual void PlaceNumbers();
    virtual void DrawTitle();
    virtual void DrawCharacter();
    virtual void StartClock();
    virtual void StopClock();
    // Only when the match clock is negative: counts on from its magnitude. Answers the value.
    virtual int ResumeClock();
    virtual void Tick();
    virtual void ShowSignUpCount(int count);

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    CMatchListText* GetList() const { return m_list; }
    PictureNumber* GetRankNumber() const { return m_rank; }
    PictureNumber* GetRestNumber() const { return m_rest; }
    EntityBase* GetDivision() const { return m_division; }
    CanvasEntity* GetCharacterCanvas() const { return m_character; }
    CanvasEntity* GetTitleCanvas() const { return m_title; }
    CanvasEntity* GetStatusCanvas() const { return m_status; }
    uint32_t GetClockSeconds() const { return m_seconds; }
    // The status line's last text.
    const std::string& GetStatusText() const { return m_statusText; }

private:
    PictureNumber* MakeNumber(const char* digits, uint32_t flags);
    void ShowStatus(const std::string& text);
    void StartRepeating();

    CMatchListText* m_list = nullptr;
    PictureNumber* m_rank = nullptr;
    PictureNumber* m_rest = nullptr;
    EntityBase* m_division = nullptr;
    CanvasEntity* m_character = nullptr;
    CanvasEntity* m_title = nullptr;
    CanvasEntity* m_status = nullptr;
    ActionHandle m_clock{};
    uint32_t m_seconds = 0;
    std::string m_statusText;
};
