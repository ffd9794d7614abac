// CQsjpTableResult: the round's end on the table view, a part the view owns: the winner's
// voice, the summary in the chat, the result box with its rows, its "全关" mark, its button to a
// higher room and its level tips, and the clean-up when it closes.
#pragma once
#include <cstdint>
#include <string>

class CQsjpTableView;
class CanvasEntity;
class EntityBase;
class PictureButton;
class PictureEntity;

class CQsjpTableResult {
public:
    static constexpr int kRows = 3;

    explicit CQsjpTableResult(CQsjpTableView& view) : m_view(view) {}

    // The round's result has arrived: the winner's voice, the summary in the chat, the result
    // box.
    void OnGameEnd();
    void ShowResultBox();
    // The room whose minimum silver is the highest below the own silver and above the current
    // room's minimum (the hall's match items: id and low silver bound); -1 for none.
    int FindHigherRoom();
    // The higher room the box offers, switched to.
    void GoHigher();
    // The result box's level tip for the row (0 the own chair, then the others in chair order).
    void ShowLevelTip(int row);
    void HideLevelTip();
    // The box and its parts hidden, the next round's start offered to a player (not in a
    // match, whose games the server starts).
    void OnResultClosed();
    void HideResultBox();
    // The box with its parts, the level tip and the full-close doubling hidden.
    void PutAwayResultBox();

    CanvasEntity* ResultBox() const { return m_resultBox; }
    PictureButton* OkButton() const { return m_resultOk; }
    PictureButton* HigherRoomButton() const { return m_resultHigher; }
    EntityBase* FullCloseMark() const { return m_resultFullClose; }
    PictureEntity* LevelIcon(int row) const {
        return row >= 0 && row < kRows ? m_levelIcons[row] : nullptr;
    }
    CanvasEntity* LevelTip() const { return m_levelTip; }
    int IsFullCloseShown() const { return m_fullCloseShown; }
    int HigherRoomId() const { return m_higherRoomId; }
    void SetHigherRoomId(int id) { m_higherRoomId = id; }

private:
    // The chair's line of the round's summary in the chat.
    std::string SummaryRow(int chair, int32_t amount, const char* unit);
    void CreateResultBox();
    void PlaceResultBoxParts();

    CQsjpTableView& m_view;
    CanvasEntity* m_resultBox = nullptr;
    int m_higherRoomId = -1;
    PictureButton* m_resultOk = nullptr;
    PictureButton* m_resultHigher = nullptr;
    PictureButton* m_resultClose = nullptr;
    EntityBase* m_resultFullClose = nullptr;  // "全关" on the result box
    PictureEntity* m_levelIcons[kRows] = {};
    int m_fullCloseShown = 0;
    CanvasEntity* m_levelTip = nullptr;
};
