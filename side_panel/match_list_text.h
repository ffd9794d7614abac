// The match list's view: the ranking rows (CMatchListBlock) as inline objects of a rich text
// view, one row selected (lit) at a time, and a small pop-up with "查看详细", "呼叫玩家" and
// "复制玩家名" for the selected row. A left press on a row asks for that player's details.
#pragma once
#include <cstdint>

#include "engine_ui/rich_text.h"

class CanvasEntity;
class CMatchListBlock;
class TextButton;

// The pop-up's buttons.
enum : int32_t {
    MLT_COPY_NAME = 1054,
    MLT_CLOSE_POPUP = 1055,
    MLT_VIEW_DETAILS = 1056,
    MLT_CALL_PLAYER = 1057,
};

class CMatchListText : public RichText {
public:
    virtual void BuildPopup();
    // The chat view's plain style: colour 0, size 12, weight 400, upright, "宋体".
    virtual void ResetStyle();
    virtual void SelectBlock(CMatchListBlock* block);
    virtual void ShowPopup(int show);

    int OnEvent(EventRecord* event) override;
    // Also forgets the selected row.
    int Clear() override;

    // The rows appended since the last Clear laid out from the top, the border drawn.
    void FinishRows();

    CMatchListBlock* GetSelected() const { return m_selected; }
    CanvasEntity* GetPopup() const { return m_popup; }
    TextButton* GetCallButton() const { return m_callButton; }

private:
    CMatchListBlock* BlockOf(const EventRecord* event);
    void RequestDetail();

    CMatchListBlock* m_selected = nullptr;
    CanvasEntity* m_popup = nullptr;
    TextButton* m_callButton = nullptr;
};
