// Opens a 1280 x 760 engine window with the game's table view on the packs the build makes: the
// left player has led a pair of fives, the turn is the own seat's, and the hint button has been
// pressed once, so the own hand (3 4 6 6 7 7 7 9 9 T T J Q Q K A, sorted big to small) shows the
// hint 6-6 raised (the lowest pair that takes its rank whole) with the throw button enabled
// beside the hint button. Runs for the seconds given (default 8), then closes.
//
//   hint_check [SECONDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/quarzlite_wnd.h"
#include "engine_ui/picture_button.h"
#include "game/card_sprite.h"
#include "game/player_board.h"
#include "game/qsjp_app.h"
#include "game/qsjp_table_view.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "rules/game_state_holder.h"
#include "rules/qsjp_table.h"
#include "tests/manual/manual_loop.h"
#include "tests/manual/qsjp_view_check.h"
#include "tests/rules/card_text.h"

namespace {

using namespace plat;

constexpr int kWidth = kViewCheckWidth;
constexpr int kHeight = kViewCheckHeight;

class CheckApp : public SeatedCheckApp {
public:
    CheckApp() : SeatedCheckApp(2, 1) { SetPlaying(); }
};

class HintScene : public EngineObject {
public:
    int OnCreate() override {
        auto* view = AddCheckTableView(this);
        for (int chair = 0; chair < 3; ++chair)
            if (CPlayerBoard* board = view->GetBoard(view->ChairToSeat(chair)))
                board->SetPlayer(chair);
        Play(view);
        return 1;
    }

private:
    void Deal(CQsjpTableView* view, int& slot, int chair, const std::vector<int32_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) {
            CCardSprite* card = view->GetCardSprite(slot++);
            card->Reset();
            card->m_cardId = ids[i];
            card->m_ownerChair = chair;
            card->m_seatPosition = view->ChairToSeat(chair);
            card->m_cardState = CARD_IN_HAND;
            card->m_index = int(i);
            card->m_count = int(ids.size());
            card->m_faceUp = chair == 0;
            card->m_raised = false;
            card->ChooseCardSize();
            card->Refresh();
        }
    }
    void Play(CQsjpTableView* view) {
        const std::vector<int32_t> own = cardtext::Game("3 4 66 777 99 TT J QQ K A");
        const std::vector<int32_t> fives = {3, 16};
        std::vector<int32_t> rest;
        for (int32_t id : cardtext::GameDeck())
            if (std::find(own.begin(), own.end(), id) == own.end() && id != 3 && id != 16)
                rest.push_back(id);
        std::vector<int32_t> left(rest.begin(), rest.begin() + 14),
            right(rest.begin() + 14, rest.end());
        left.insert(left.end(), fives.begin(), fives.end());  // played below
        int slot = 0;
        Deal(view, slot, 0, own);
        Deal(view, slot, 1, left);
        Deal(view, slot, 2, right);
        view->SortHand(1);
        CQsjpGameStateHolder* holder = view->GetGameStateHolder();
        holder->SetStateFlags(0x101);
        holder->SetCurrentChair(1);

        // The left player leads the pair; the turn comes to the own seat.
        PlayCandidates candidates;
        TableViewRules().FindPlaysEx(1, fives.data(), 2, candidates, CT_MASK_SELECTION, 16);
        TableViewRules().SelectBestCandidate(candidates);
        PlayCardsRecord thrown;
        thrown.chair = 1;
        thrown.nextChair = 0;
        thrown.spare24[1] = 18;
        thrown.play = candidates.plays[0];
        PlayStateRecord& round = holder->GetStateRecord().play;
        round.lastPlayChair = 1;
        round.lastPlay = thrown.play;
        holder->SetCurrentChair(0);
        view->OnCardsThrown(thrown);
        PlacePlayButtons(view);
        // The round's start hides the start button; the check starts in the middle of a round.
        if (PictureButton* start = view->GetStartButton()) {
            start->Hide();
            start->Invalidate();
        }

        EventRecord hint{view->GetId(), CMD_HINT, 0, 0};
        view->OnEvent(&hint);
    }
    // The play buttons' row above the own seat, the hint button left of the throw button.
    void PlacePlayButtons(CQsjpTableView* view) {
        PictureButton* hint = view->GetHintButton();
        PictureButton* throwButton = view->GetThrowButton();
        if (!hint || !throwButton) return;
        const int y = kHeight -
                      (GetIntSetting(CFG_APP_LAYOUT_19) + GetIntSetting(CFG_APP_LAYOUT_16) + 30) -
                      int(hint->GetHeight()) / 2;
        hint->MoveTo(kWidth / 2 - 50, y);
        throwButton->MoveTo(kWidth / 2 + 50, y);
        for (PictureButton* b : {hint, throwButton}) {
            b->Show();
            b->Invalidate();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = NumberArg(argc, argv, 1, 8);
    CheckApp app;
    return RunViewCheck("hint check", new HintScene, seconds);
}
