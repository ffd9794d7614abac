// CQsjpTablePanels: the table view's status panels, a part the view owns: the base stake at the
// top left, the row of service buttons with the announcement reminder, and the daily task with
// its reward and claim button. Each panel is a canvas made on first use and redrawn whenever its
// data changes; the view's layout places the button row and the task panel.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/object_module.h"

class CQsjpTableView;
class CanvasEntity;
class EntityBase;
class PictureButton;
class PictureEntity;
class PictureNumber;

class CQsjpTablePanels {
public:
    explicit CQsjpTablePanels(CQsjpTableView& view) : m_view(view) {}

    // The base stake, in silver or in points by the room, at the view's top left.
    void ShowGameInfo();
    // The row of service buttons (sign-in, charge, announcement, ranking), the reminder on the
    // announcement button while the announcement is unread.
    void ShowButtonPanel();
    void SetNoticeRead(int read) { m_noticeRead = read ? 1 : 0; }
    int IsNoticeRead() const { return m_noticeRead; }
    // The daily task with its reward and claim button (nothing for a spectator); the task and
    // its count kept, with or without drawing the panel again; the count moved on.
    void ShowTaskPanel();
    void SetTask(int32_t kind, int32_t progress) {
        m_taskKind = kind;
        m_taskProgress = progress;
    }
    void AddTaskProgress(int steps);
    // The claim asked for, the claim button disabled until the answer; the share done.
    void ClaimTask();
    void HideTaskBubble();
    // The button row and the task panel at the top of the table.
    void PlaceTablePanels();

    int TaskKind() const { return m_taskKind; }
    int TaskProgress() const { return m_taskProgress; }
    CanvasEntity* ButtonPanel() const { return m_buttonPanel; }
    PictureEntity* NoticeReminder() const { return m_noticeReminder; }
    CanvasEntity* TaskPanel() const { return m_taskPanel; }
    CanvasEntity* TaskBubble() const { return m_taskBubble; }
    PictureButton* TaskClaimButton() const { return m_taskClaimButton; }
    EntityBase* TaskClaimEffect() const { return m_taskClaimEffect; }
    // Index 0 the silver, 1 the experience.
    EntityBase* TaskRewardIcon(int i) const {
        return i == 0 || i == 1 ? m_taskPanelIcons[i] : nullptr;
    }
    PictureNumber* TaskRewardNumber(int i) const {
        return i == 0 || i == 1 ? m_taskPanelNumbers[i] : nullptr;
    }
    // The texts the task panel and the base stake wrote last.
    const std::vector<std::string>& TaskPanelLines() const { return m_taskPanelLines; }
    const std::string& GameInfoText() const { return m_gameInfoText; }
    CanvasEntity* GameInfoBox() const;

private:
    // The task panel's pieces; a text of the panel, kept for TaskPanelLines; the bubble of a
    // task just done.
    void CreateTaskPanel();
    void DrawTaskText(int x, int y, const std::string& text);
    void ShowAll(std::initializer_list<EntityBase*> objects, bool show);
    void ShowTaskBubble();

    CQsjpTableView& m_view;
    // The base stake's digits, normal and large, and the text they drew last.
    PictureNumber* m_baseNumbers[2] = {};
    std::string m_gameInfoText;
    CanvasEntity* m_buttonPanel = nullptr;
    PictureButton* m_panelButtons[4] = {};  // sign-in, charge, announcement, ranking
    PictureEntity* m_noticeReminder = nullptr;
    ActionHandle m_reminderLoop = {};
    int m_noticeRead = 0;
    int m_taskKind = -2;
    int m_taskProgress = 0;
    CanvasEntity* m_taskPanel = nullptr;
    EntityBase* m_taskPanelIcons[2] = {};
    PictureNumber* m_taskPanelNumbers[2] = {};
    PictureButton* m_taskClaimButton = nullptr;
    EntityBase* m_taskClaimEffect = nullptr;
    ActionHandle m_taskEffectLoop = {};
    CanvasEntity* m_taskBubble = nullptr;
    std::vector<std::string> m_taskPanelLines;
};
