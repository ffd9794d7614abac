// CQsjpTablePlays: the table view's plays, a part the view owns: the own plays and passes, the
// other players' plays and passes arriving with their voices, sounds and animations, the own
// turn with its buttons and its pending pass, the turn clock with the time-out and auto-play
// moves, the hand counts with the side seats' last-card alerts, the deal, and clearing the
// table between rounds. The view's card-layer slots forward here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/object_module.h"
#include "platform/display.h"
#include "rules/play_record.h"

class CCardSprite;
class CQsjpTableView;
class EntityBase;
struct PlayCardsRecord;

class CQsjpTablePlays {
public:
    explicit CQsjpTablePlays(CQsjpTableView& view) : m_view(view) {}

    // The own plays and passes.
    int ThrowSelected(const int32_t* cards, int n);
    int SendPass();
    // Plays and passes arriving.
    void OnCardsThrown(const PlayCardsRecord& received);
    void OnPlayerPass(const uint8_t* body, size_t length);
    plat::POINT ShowPassMark(int chair, int mark, int extra);
    // The own turn and its buttons.
    void BeginOwnTurn();
    void ShowTurnButtons();
    void PlacePlayButtons();
    void HidePlayButtons();
    void OnPassCommand();
    void AutoPlayLastHand();
    // The clock, the time-out and auto-play.
    void OnClockTick();
    void OnAutoPlayTick();
    void PlayForTimeout();
    void RaiseHighestCard();
    void RaiseSmallestCard();
    // Between rounds.
    void InitTable();
    void ResetTable();
    // Voices, sounds and animations of the plays.
    void PlayVoice(int chair, const char* phrase);
    void PlayTypeVoice(int newRound, const PlayCardsRecord& record);
    void PlayTypeSound(int chair, int32_t type, int count);
    void PlayTypeAnimation(const PlayCardsRecord& record);
    // Hand counts and the last-card alerts (side 0 left, 1 right).
    void PlaceCountNumber(int chair, int count);
    void ShowLastCardMark(int side);
    void EnableLastCardAlerts() { m_lastCardAlert[0] = m_lastCardAlert[1] = 1; }
    void HideLastCardMarks();
    // The marks hidden and the alerts back to their state before a deal.
    void ClearLastCardAlerts();
    void WatchHand() { m_watchedHand = 1; }
    // The deal.
    void OnRoundInfoHook();
    void OnCommand80000107();
    void ScheduleDealFinish();
    void OnReplayStart();
    void RecountCards();
    // The deal's done message sent (not by a spectator), and its finish.
    void OnDealDone();
    void OnDealFinish();

    EntityBase* LastCardMark(int side) const {
        return side == 0 || side == 1 ? m_lastCardMarks[side] : nullptr;
    }

private:
    void CountTaskProgress(const PlayRecord& play, bool newRound, int32_t previousType,
                           int32_t previousValue);
    void PassTurnTo(int nextChair, int seconds);
    void CancelAutoPass();
    CCardSprite* OwnCardAtEnd(bool highest);
    // The card counter emptied, drawn empty and hidden; counted from the table's cards (and
    // shown to a player) when the deal ends or the table is rebuilt.
    void ClearCardCounter();
    // The running deal stopped with its pending done message and finish.
    void StopDeal();
    // The round's chair words and play cleared, the level rank word back to 1.
    void ClearRound();
    // The play voices and effects switched off in the settings.
    bool PlayVoicesMuted();
    // The chair's level value from its record; 0 without one.
    int ChairLevel(int chair);

    CQsjpTableView& m_view;
    int m_chairCount = 3;
    EntityBase* m_lastCardMarks[2] = {};
    ActionHandle m_autoPassAction{};  // the pending pass of the own turn
    // The deal's tick repeat, its done message and its finish: a reset or a new round stops
    // them, so that a cleared table gets no cards and the server no deal-finished message.
    ActionHandle m_dealActions[3] = {};
    int m_dealing = 0;
    int m_dealTick = 0;
    int m_dealTicks = 0;
    int m_watchedHand = 0;
    int m_dealtAces = 0;
    // Per side seat (index 0 left, 1 right): 1 more than one card, 2 one card; the alert
    // enabled once the deal is over; the last-card voice still to play this round; the mark.
    int m_lastCardState[2] = {1, 1};
    int m_lastCardAlert[2] = {};
    int m_lastCardVoicePending[2] = {1, 1};
    int m_lastCardMarkShown[2] = {};
    plat::POINT m_lastCardPoint[2] = {};
};
