// A card table view "MainGame" on the table pieces' core: the art of its buttons, clock and boxes
// made in the test, an application of three chairs with a game-state holder whose record the
// view reads as its round and chair records, and a request client that keeps every request
// (code and body) and answers with the result word a test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input_state.h"
#include "engine_ui/picture_button.h"
#include "framework/server_notify_handler.h"
#include "game/card_game_client.h"
#include "game/card_sprite.h"
#include "game/card_table_view.h"
#include "game/player_board.h"
#include "rules/card_game_table.h"
#include "rules/game_state_holder.h"
#include "tests/game/table_fixture.h"

struct SentRequest {
    int32_t code = 0;
    std::vector<uint8_t> body;
    int32_t Word(size_t at) const {
        int32_t v = 0;
        if (at + 4 <= body.size()) std::memcpy(&v, body.data() + at, 4);
        return v;
    }
};

class RecordingCardClient : public CCardGameClient {
public:
    int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                    int32_t& result, std::vector<uint8_t>* reply, int) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({code, std::vector<uint8_t>(bytes, bytes + length)});
        result = answer;
        if (reply) *reply = replyBytes;
        text.clear();
        return 1;
    }
    // The game messages sent, by message code.
    std::vector<int32_t> GameMessages() const {
        std::vector<int32_t> codes;
        for (const SentRequest& r : sent)
            if (r.code == REQ_GAME_DATA) codes.push_back(r.Word(8));
        return codes;
    }
    std::vector<SentRequest> sent;
    int32_t answer = 0;
    std::vector<uint8_t> replyBytes;
};

// A dispatcher that keeps what reaches it.
class RecordingDispatcher : public CServerNotifyHandler {
public:
    void OnNotify(int32_t code, const uint8_t* data, size_t length) override {
        notices.push_back({code, std::vector<uint8_t>(data, data + length)});
    }
    std::vector<SentRequest> notices;
};

class CardTableApp : public TableTestApp {
public:
    CGameServerClient* GetGameClient() override { return &client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &dispatcher; }
    void ShowChatLine(const std::string& text) override { chat.push_back(text); }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    int IsSoundMuted() override { return 1; }
    void SetSeat(int chair, int32_t userId, int lookOn = 0) {
        m_chairNo = chair;
        m_commandLine.userId = userId;
        m_commandLine.lookOn = lookOn;
    }
    void SetPlaying(int on) { m_playing = on; }
    void SetReplay(int on) { m_replayMode = on; }
    void SetRoomOptions(int options) { m_roomOptions = options; }
    RecordingCardClient client;
    RecordingDispatcher dispatcher;
    CQsjpGameStateHolder holder;
    std::vector<std::string> chat;
};

// The card layer's view answering from the test holder's record, as the game's view does.
class TestCardTableView : public CCardTableView {
public:
    PlayStateRecord* GetRoundPlay() override {
        return app ? &app->holder.GetStateRecord().play : nullptr;
    }
    SeatStateRecord* GetChairState(int chair) override {
        if (!app || chair < 0 || chair >= GAME_CHAIRS) return nullptr;
        return &app->holder.GetStateRecord().seats[chair];
    }
    int GetCardSpriteCount() override { return 52; }
    int PlaySoundEffect(const char* name, int, const EventRecord*) override {
        sounds.push_back(name);
        return 1;
    }
    CardTableApp* app = nullptr;
    std::vector<std::string> sounds;
};

class CardTableTest : public TableTest {
protected:
    CardTableTest() {
        m_view->SetName("unused");  // the card view below is "MainGame"
        struct Art {
            const char* name;
            int w, h, frames;
        };
        const Art art[] = {
            {"btn_StartGame", 100, 40, 4},
            {"btnThrow", 60, 30, 4},
            {"btnPass", 60, 30, 4},
            {"btnRemaind", 60, 30, 4},
            {"btn_Sort1", 26, 26, 4},
            {"btn_Sort2", 26, 26, 4},
            {"btn_Sort3", 26, 26, 4},
            {"btn_SortBomb", 26, 26, 4},
            {"btn_SortBig", 26, 26, 4},
            {"btn_SortSmall", 26, 26, 4},
            {"btn_SortType", 26, 26, 4},
            {"btn_AutoPlay", 60, 30, 4},
            {"btn_CancelAutoPlay", 60, 30, 4},
            {"btn_CheckResult", 60, 30, 4},
            {"btn_AskCardView", 60, 30, 4},
            {"digiti_Clock", 16, 24, 10},
            {"digit_Pen", 10, 16, 12},
            {"digit_Pen2", 10, 16, 10},
            {"过牌提示", 120, 30, 2},
            {"bit_BkgPattern", 200, 200, 1},
            {"游戏信息框", 160, 70, 1},
            {"比赛信息框", 200, 110, 1},
            {"str_基础分", 50, 16, 1},
            {"str_分", 16, 16, 1},
            {"str_翻牌", 50, 16, 1},
            {"牌角", 20, 20, 1},
            {"waitsolo", 100, 40, 2},
        };
        for (const Art& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
        m_game.SetSeat(0, 1000);
        const char* names[3] = {"自己", "<c=255>x", "丙"};
        for (int chair = 0; chair < 3; ++chair) {
            PlayerRecord& p = m_game.GetPlayerTable().seats[chair];
            p = PlayerRecord{};
            p.userId = 1000 + chair;
            p.chair = chair;
            std::strncpy(p.name, names[chair], sizeof p.name);
        }
        m_game.GetPlayerTable().seatedCount = 3;
        m_game.holder.ResetGameState();
    }

    // The view made and laid out over a table of that size.
    void MakeView(int width = 800, int height = 600) {
        m_card = new TestCardTableView;
        m_card->app = &m_game;
        m_card->SetName(kTableViewName);
        m_objects->AddObject(m_card, nullptr);
        const plat::RECT r{0, 0, width, height};
        m_card->SetRect(&r);
    }
    void Send(int32_t code, intptr_t p1 = 0, intptr_t p2 = 0) {
        EventRecord e;
        MakeEventRecord(&e, m_card->GetId(), code, p1, p2);
        m_card->OnEvent(&e);
    }
    // Deals the own hand (ids in order) and the side chairs' counts.
    void DealOwn(const std::vector<int>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) {
            CCardSprite* card = m_card->GetCardSprite(int(i));
            card->Reset();
            card->m_cardId = ids[i];
            card->m_ownerChair = 0;
            card->m_seatPosition = 0;
            card->m_cardState = CARD_IN_HAND;
            card->m_index = int(i);
            card->m_count = int(ids.size());
            card->m_faceUp = true;
            card->m_raised = false;
            card->ChooseCardSize();
            card->Refresh();
        }
    }
    PlayStateRecord& Round() { return m_game.holder.GetStateRecord().play; }
    // The cards as the card layer's rules read them (the best reading).
    static PlayRecord Analysed(const std::vector<int>& ids) {
        CCardGameTable rules = CCardGameTable::MakeGeneric();
        PlayCandidates candidates;
        std::vector<int32_t> cards(ids.begin(), ids.end());
        rules.FindPlays(1, cards.data(), int32_t(cards.size()), candidates, kPlayTypeMask);
        rules.SelectBestCandidate(candidates);
        return candidates.plays[0];
    }
    // The play to beat: a chair and its cards.
    void SetRound(int chair, const std::vector<int>& ids) {
        Round().lastPlayChair = chair;
        Round().lastPlay = Analysed(ids);
    }
    std::vector<int> RaisedIds() {
        int32_t ids[64];
        const int n = m_card->GetRaisedCards(ids, 64);
        return std::vector<int>(ids, ids + n);
    }
    void OwnTurn() {
        m_game.holder.SetCurrentChair(0);
        m_game.holder.SetStateFlags(0x101);
    }

    CardTableApp m_game;
    TestCardTableView* m_card = nullptr;
};
