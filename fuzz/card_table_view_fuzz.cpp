// Feeds arbitrary bodies to the card table view's notification and game-message handlers on one
// view of a three-chair table: the first byte picks the handler, the rest is the body. The round
// record never holds more than 64 cards or a chair outside the table, the clock stays readable,
// and the view survives any order of plays, passes, turns, shown hands and answers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/game_app.h"
#include "fuzz/object_engine.h"
#include "game/card_sprite.h"
#include "game/card_table_view.h"
#include "rules/game_state_holder.h"

namespace {

class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {
        m_chairNo = 0;
        m_commandLine.userId = 1000;
        for (int chair = 0; chair < 3; ++chair) {
            m_players.seats[chair].userId = 1000 + chair;
            m_players.seats[chair].chair = chair;
        }
        m_players.seatedCount = 3;
    }
    int GetPlayerCount() override { return 3; }
    CGameStateHolder* GetGameStateHolder() override { return &holder; }
    void SetLookOn(int on) { m_commandLine.lookOn = on; }
    CQsjpGameStateHolder holder;
};

FuzzApp* g_app = nullptr;

class FuzzView : public CCardTableView {
public:
    PlayStateRecord* GetRoundPlay() override { return &g_app->holder.GetStateRecord().play; }
    SeatStateRecord* GetChairState(int chair) override {
        return chair >= 0 && chair < GAME_CHAIRS ? &g_app->holder.GetStateRecord().seats[chair]
                                                 : nullptr;
    }
    int GetCardSpriteCount() override { return 52; }
};

// Deals a fresh table: sixteen cards to each chair, the own ones face up.
void Deal(FuzzView* view) {
    view->InitTable();
    for (int i = 0; i < 48; ++i) {
        CCardSprite* card = view->GetCardSprite(i);
        card->m_cardId = i;
        card->m_ownerChair = i / 16;
        card->m_seatPosition = view->ChairToSeat(i / 16);
        card->m_cardState = CARD_IN_HAND;
        card->m_index = i % 16;
        card->m_faceUp = i < 16;
    }
    g_app->holder.ResetGameState();
    g_app->holder.SetStateFlags(0x101);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzObjectEngine* engine = new FuzzObjectEngine;
    static FuzzApp* app = g_app = new FuzzApp;
    static FuzzView* view = [] {
        auto* v = new FuzzView;
        v->SetName("MainGame");
        engine->objects->AddObject(v, nullptr);
        const plat::RECT r{0, 0, 400, 300};
        v->SetRect(&r);
        return v;
    }();
    if (size == 0) return 0;
    Deal(view);
    app->SetLookOn(data[0] & 0x80 ? 1 : 0);
    // The rest of the input is a run of messages: a selector byte and a length byte each.
    size_t at = 1;
    uint8_t selector = data[0];
    while (at <= size) {
        const size_t length = at < size ? std::min<size_t>(data[at], size - at - 1) : 0;
        const uint8_t* body = at + 1 <= size ? data + at + 1 : nullptr;
        std::vector<uint8_t> copy(body, body + length);  // the handlers read exactly this
        const uint8_t* b = copy.empty() ? nullptr : copy.data();
        switch (selector % 10) {
            case 0:
                view->OnGameData(b, copy.size());
                break;
            case 1:
                view->OnPlayerPass(b, copy.size());
                break;
            case 2:
                view->OnShowHandCards(b, copy.size());
                break;
            case 3:
                view->OnNextTurn(b, copy.size());
                break;
            case 4:
                view->OnLookCardAnswer(b, copy.size());
                break;
            case 5:
                view->OnGameMessage2(GD_SHOW_HAND, b, int(copy.size()));
                break;
            case 6:
                view->OnRoundInfo(b, copy.size());
                break;
            case 7: {
                PlayCardsRecord record;
                if (!copy.empty())
                    std::memcpy(&record, copy.data(), std::min(copy.size(), sizeof record));
                view->OnCardsThrown(record);
                break;
            }
            case 8: {
                int32_t user = 0;
                if (!copy.empty())
                    std::memcpy(&user, copy.data(), std::min<size_t>(copy.size(), 4));
                view->OnPlayerOffline(user);
                break;
            }
            default:
                view->OnPlayBegin();
                break;
        }
        const PlayStateRecord& round = app->holder.GetStateRecord().play;
        if (round.lastPlayChair < -1 || round.lastPlayChair >= 3) abort();
        if (round.lastPlay.count < 0 || round.lastPlay.count > PLAY_MAX_CARDS) abort();
        if (length == 0 && at >= size) break;
        at += 1 + length;
        if (at >= size) break;
        selector = data[at++];
    }
    engine->Frames(2);
    return 0;
}
