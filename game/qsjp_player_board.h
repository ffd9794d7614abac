// CQsjpPlayerBoard: the game's board for each of the three seats. It keeps the base's seat logic
// and changes the look: the own seat has the large plate "MyPlayerBoard" with an experience bar,
// level number, level icon and a tip with the total experience; the side seats have the turned
// plate "PlayerBoardSmall" with a level icon that opens the level explanation. Every board has a
// rolling score, the cards left, a large character figure, a chat bubble and the seat's effects
// (pass marker, hint text, straight, airplane and bomb animations). Everything is placed from
// the table view's rectangle, so a resize followed by Layout moves it all; the large layout
// holds while the table view is wider than 1024 pixels (the application's view value 1).
//
// The side seats sit above the middle by SideSeatLift, as their cards do.
#pragma once
#include <cstdint>
#include <string>

#include "engine/object_module.h"
#include "game/player_board.h"

enum : int32_t {
    CMD_BOARD_SCORE_ROLLED = 80000004,
    CMD_LEVEL_ICON_ENTER = 80000189,
    CMD_LEVEL_ICON_LEAVE = 80000190,
    CMD_CHAT_BUBBLE_TIMEOUT = 80000211,
};

// The own board's chat bubble and the tables' bubbles show only on views this high.
inline constexpr int kMinChatViewHeight = 600;

class CQsjpPlayerBoard : public CPlayerBoard {
public:
    CQsjpPlayerBoard() = default;

    int OnEvent(EventRecord* event) override;
    void Create(int seatPosition) override;
    void SetPlayer(int chair) override;
    void ClearPlayer() override;
    void ResetForGame() override;
    void Draw() override;
    void Layout() override;
    void PlaceStatusPicture() override;
    void ShowReady() override;
    void GetDetailPosition(plat::POINT* out, int kind) override;
    void AddScore(int amount) override;
    void ShowAutoPlay(bool on) override;
    void ShowOffline(bool on) override;
    void ShowCharacter() override;
    void HideCharacter() override;
    int IsCharacterShown() override;
    CanvasEntity* GetCharacterCanvas() const override { return m_figure; }

    virtual void OnBoardUpdated() {}
    virtual void CreateExpBar();
    virtual void CreateLevelDigits();
    virtual void CreateLevelIcon();
    virtual void CreateExpTip();
    virtual void DrawExperience();
    virtual void UpdateLevelIcon();
    virtual void SetExperience(int value);
    virtual void AddExperience(int value);
    virtual void ShowLevelIcon();
    virtual void HideLevelIcon();

    // Where the seat's word shows: the own seat low in the middle, the side seats inwards.
    plat::POINT GetWordPosition();
    void ShowWord(const char* pictureName, int x, int y);
    // A non-zero point moves the word there; (0, 0) to its place beside the seat.
    void PlaceWord(int x, int y);
    void HideWord();
    // The word picture looping its frames while it flies from one point to the other in about
    // 800 ms, then hidden.
    void FlyEffect(const char* pictureName, int x0, int y0, int x1, int y1);
    plat::POINT GetStraightPosition();
    plat::POINT GetBombPosition();
    // The airplane's flight: from the right edge to the left, at the view's middle height.
    void GetPlanePath(plat::POINT* from, plat::POINT* to);
    // A bubble over the seat for 5 seconds; a new one replaces it at once.
    void ShowChat(const char* text);
    void PlaceChat();
    void ClearChat();

    int GetExperience() const { return m_experience; }
    // What DrawExperience drew last: the part of the bar filled and the text ("" for none).
    double GetExperienceFraction() const { return m_expFraction; }
    const std::string& GetExperienceText() const { return m_expTextShown; }
    PictureNumber* GetScore() const { return m_score; }
    PictureEntity* GetWord() const { return m_word; }
    PictureEntity* GetExpFill() const { return m_expFill; }
    PictureEntity* GetLevelNumber() const { return m_levelNumber; }
    CanvasEntity* GetLevelIcon() const { return m_levelIcon; }
    CanvasEntity* GetExpTip() const { return m_expTip; }
    CanvasEntity* GetChatBubble() const { return m_chatBubble; }
    CanvasEntity* GetChatText() const { return m_chatText; }

private:
    bool IsOwnSeat() const { return m_seatPosition == 0; }
    bool IsLargeLayout() const;
    // The seat's level, from its record; -1 for an empty chair.
    int SeatLevel() const;
    void DrawExpTip();

    PictureNumber* m_score = nullptr;
    CanvasEntity* m_figure = nullptr;
    PictureEntity* m_word = nullptr;
    CanvasEntity* m_expText = nullptr;
    PictureEntity* m_expFill = nullptr;
    int m_experience = -1;
    PictureEntity* m_levelNumber = nullptr;
    CanvasEntity* m_levelIcon = nullptr;
    CanvasEntity* m_expTip = nullptr;
    CanvasEntity* m_chatBubble = nullptr;
    CanvasEntity* m_chatText = nullptr;
    ActionHandle m_chatTimeout;
    double m_expFraction = 0;
    std::string m_expTextShown;
};
