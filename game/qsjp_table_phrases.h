// CQsjpTablePhrases: the table view's quick-phrase menu over the voice button, the phrases that
// reach the table as chat (one every 1500 ms) and come back as a seat's voice, and the
// scrolling notice bar; a part the view owns.
#pragma once
#include <cstdint>

#include "engine/object_module.h"

class CQsjpTableView;
class CQuickPhraseBox;
class CanvasEntity;
class EntityBase;
struct InputState;

// The notice bar's scroll, kept in the action itself: its own copy of the text, how far it has
// moved and how far it moves each step (in hundredths of a pixel).
struct NoticeScrollState {
    char text[100];
    int32_t end;
    int32_t position;
    int32_t speed;
};
// One step of the scroll: the canvas cleared and the text drawn with its left edge `position`
// pixels left of the canvas's right edge; 1 once it has moved `end` pixels (nothing drawn).
int ScrollNoticeStep(CanvasEntity* canvas, NoticeScrollState* state);

class CQsjpTablePhrases {
public:
    explicit CQsjpTablePhrases(CQsjpTableView& view) : m_view(view) {}

    // The menu of the twelve phrases, hidden; made on first use, then shown (with the focus)
    // or hidden; hidden by its close button; moved by a drag.
    void CreateVoiceMenu();
    void ToggleVoiceMenu();
    void HideVoiceMenu();
    void DragVoiceMenu(const InputState* input);
    // The menu above the voice button, when both exist.
    void PlaceVoiceMenu();
    // The phrase as the own chat: 0 while the last one is less than 1500 ms old.
    int SendPhrase(intptr_t index);
    void SetReady() { m_busy = 0; }
    // A chair's quick phrase (0..11; any other index plays and shows nothing): its voice, and
    // the chair's board shows the phrase.
    void OnVoicePhrase(int chair, int phrase);
    // The notice bar and its text canvas, hidden; the application's notice bar text scrolled
    // in from the right, then the bar fades out (hidden with an empty text).
    void CreateNoticeBar();
    void ShowNoticeBar();
    // An action moving the text over the canvas, `speed` pixels every `period` ms (at least the
    // engine's minimum) until it has moved `end` pixels.
    ActionHandle StartNoticeScroll(CanvasEntity* canvas, int end, const char* text, int speed,
                                   uint32_t period);

    CQuickPhraseBox* VoiceMenu() const { return m_menu; }
    int IsBusy() const { return m_busy; }
    EntityBase* NoticeBar() const { return m_noticeBar; }
    CanvasEntity* NoticeBarText() const { return m_noticeText; }

private:
    EntityBase* Menu() const;

    CQsjpTableView& m_view;
    CQuickPhraseBox* m_menu = nullptr;
    int m_busy = 0;
    EntityBase* m_noticeBar = nullptr;
    CanvasEntity* m_noticeText = nullptr;
    // The running scroll, the bar's fade and its hide.
    ActionHandle m_noticeActions[3] = {};
};
