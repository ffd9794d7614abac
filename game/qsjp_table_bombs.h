// CQsjpTableBombs: the table view's bomb scores, the full-close doubling and the first
// player's announcement, a part the view owns. A bomb shows the scoring seat's count by its
// seat, the silver won (10 x the room's base silver) by the scorer and the silver lost (5 x) by
// each other seat, faded in and out. Seats count 0 own, 1 left, 2 right.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/object_module.h"

class CQsjpTableView;
class EntityBase;
class PictureNumber;

class CQsjpTableBombs {
public:
    static constexpr int kSeats = 3;
    // The bomb score's six pictures: the two losses, the gain, the two 5 x b numbers (the first
    // is the task reward's silver number) and the 10 x b number.
    static constexpr int kScorePictures = 6;

    explicit CQsjpTableBombs(CQsjpTableView& view) : m_view(view) {}

    // The counters, their "炸弹" labels and the score's pictures, hidden, among the view's
    // reward pictures.
    void CreatePictures();
    // A chair scored a bomb (the record's chair word at +12).
    void OnScored(const uint8_t* record, size_t length);
    void OnOwnScored();
    // The bomb score of the seat, its counter with its label at the score's place.
    void ShowScore(int seat);
    void ResetScoreAnimation();
    void PlayScoreAnimation();
    // The own bomb's score sent to the table.
    void SendOwnScore();
    // The shown counters placed again; the counters taken from the game state's bomb words
    // (halved) when a running game is entered, counts included.
    void PlaceCounters();
    void RestoreCounters();
    // The three counters and their labels hidden, their shown flags cleared (result closed).
    void HideCounters();
    // A new table: no bombs counted, the doubling's sound due again.
    void Clear();
    void SetCount(int seat, int count) {
        if (seat >= 0 && seat < kSeats) m_counts[seat] = count;
    }
    // "全关加倍" below the middle; its sound once per deal. Placed again by the layout.
    void ShowFullCloseDouble();
    void HideFullCloseDouble();
    void PlaceFullCloseDouble();
    // The first player's voice and "先出牌" by its seat for two seconds, or until the first play
    // lands (the picture stands where the play goes).
    void AnnounceFirstPlayer();
    void HideFirstPlayer();
    // A play landed: the mark goes, and an announcement that comes after the round's first
    // play (the deal's end reaches the view late) is left out, as it would name the next chair.
    void OnPlay();

    // Per seat: the bomb count, counter, "炸弹" label and shown flag.
    int Count(int seat) const { return seat >= 0 && seat < kSeats ? m_counts[seat] : 0; }
    PictureNumber* Counter(int seat) const {
        return seat >= 0 && seat < kSeats ? m_counters[seat] : nullptr;
    }
    EntityBase* Label(int seat) const {
        return seat >= 0 && seat < kSeats ? m_labels[seat] : nullptr;
    }
    int IsCounterShown(int seat) const { return seat >= 0 && seat < kSeats ? m_shown[seat] : 0; }
    EntityBase* ScorePicture(int i) const;
    EntityBase* FullClosePicture() const { return m_fullClosePicture; }
    EntityBase* FirstPlayerPicture() const { return m_firstPlayerPicture; }

private:
    void ShowCounter(int seat, bool atScore);
    // A hidden topmost picture at z 52000 (null when the packs lack it), and such a picture
    // shown at (x, y) looping its frames.
    PictureEntity* MakeShowPicture(const char* name);
    void LoopShowPicture(EntityBase* picture, ActionHandle* loop, int x, int y);

    CQsjpTableView& m_view;
    int m_counts[kSeats] = {};
    PictureNumber* m_counters[kSeats] = {};
    EntityBase* m_labels[kSeats] = {};
    int m_shown[kSeats] = {};
    EntityBase* m_lossPictures[2] = {};
    EntityBase* m_gainPicture = nullptr;
    PictureNumber* m_numbers[2] = {};
    // Per score picture its fade in, fade out and hide, stopped when a new score shows.
    ActionHandle m_scoreActions[kScorePictures][3] = {};
    EntityBase* m_fullClosePicture = nullptr;
    ActionHandle m_fullCloseAnimation;
    int m_fullCloseSoundPending = 1;
    EntityBase* m_firstPlayerPicture = nullptr;
    ActionHandle m_firstPlayerAnimation;
    bool m_played = false;  // a play was made since the table was made new
};
