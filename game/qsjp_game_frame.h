// CQsjpGameFrame: the game's frame scene. It loads the game's resource packs, makes the game's
// side panel as "SubSystem" and its table view as "MainGame", paints the logo on the table's
// middle (under the view, whose own pattern lets it show), shows the player card with its
// level-help button and the game's lines, and uses the help button for the charge panel. A
// missing or damaged main pack is told to the player, who then leaves the table.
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
    // The auto-play mark stands just above the logo, which it covered at the table's middle.
    void ShowAutoPlayMark(int on) override;
    // Where the logo is painted: 292 x 99 from 146 left of and 50 above the table's middle.
    plat::RECT LogoRect();
    // "定局淘汰第1轮" on the match widgets' round line, shown.
    virtual void ShowFirstRoundTitle();
    // Tells the player that the main packs are missing or damaged, then leaves the table.
    void ReportDamagedPacks();

    // The packs in their loading order, as paths under the program folder.
    static constexpr int kPackCount = 10;
    static const char* const kPacks[kPackCount];
    static constexpr int kCardMasterPack = 2;
    // The frame's and the table's pictures: without either the table cannot be played.
    static constexpr int kFramePack = 0;
    static constexpr int kCommonPack = 1;
    static constexpr int kLogoWidth = 292;
    static constexpr int kLogoHeight = 99;
};
