// CQsjpGameFrame: the game's frame scene. It loads the game's resource packs, makes the game's
// side panel as "SubSystem" and its table view as "MainGame", paints the logo on the table's
// middle (under the view, whose own pattern lets it show), shows the player card with its
// level-help button and the game's lines, and uses the help button for the charge panel.
#pragma once
#include "framework/game_frame.h"

class CQsjpGameFrame : public CGameFrame {
public:
    CQsjpGameFrame() = default;
    ~CQsjpGameFrame() override;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    void UpdateLayout() override;
    void InitSkinValues() override;
    void DrawFrameTop() override;
    void CreateFrameButtons() override;
    void OnCreateScene() override;
    void DrawTablePattern() override;
    void OnSceneCreated() override;
    void OnPlayerBoardClicked(int32_t userId, int x, int y) override;
    void OnHelpClicked() override;
    void ShowPlayerDetail2(const PlayerRecord& record) override;
    // "定局淘汰第1轮" on the match widgets' round line, shown.
    virtual void ShowFirstRoundTitle();

    // The packs in their loading order, as paths under the program folder.
    static constexpr int kPackCount = 10;
    static const char* const kPacks[kPackCount];
    static constexpr int kCardMasterPack = 2;
    static constexpr int kLogoWidth = 292;
    static constexpr int kLogoHeight = 99;
};
