// The card table view's reactions to the game: the current player and the clock, plays and
// passes with their sounds and card flights, hand counts, the game start and the round line,
// players who drop out and come back, auto-play, permission to see cards, the info boxes,
// waiting, the next game and the replay recorder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/message_sequencer.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "game/card_notify_handler.h"
#include "game/card_sprite.h"
#include "game/card_table_view.h"
#include "game/player_board.h"
#include "game/table_links.h"
#include "platform/record_io.h"
#include "platform/text.h"
#include "rules/cards.h"
#include "rules/game_state_holder.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/look_card_request_box.h"

namespace {

constexpr double kWaitPictureZ = 52000;
constexpr double kInfoBoxZ = 10000;
constexpr double kRequestBoxZ = 90000;
constexpr int kMaxShownCards = 64;
// Either bit is enough to count as offline, since OnGameStart tests a chair's state against both
// with a single &.
constexpr int32_t kOfflineFlags = 0x20 | 0x8;
constexpr int32_t kPlayUnderWay = 0x100;

// True when the 32-bit word at this index lies wholly inside the body: a body of 36 bytes holds
// words 0 to 8, and word 9 is refused. A null body has none, so callers need no separate null
// test.
bool HasWord(const uint8_t* body, size_t length, size_t index) {
    return body && (index + 1) * 4 <= length;
}

}  // namespace

// ---- The current player ----

void CCardTableView::SetCurrentPlayer(int chair, int seconds) {
    // A bad chair changes nothing at all, not even the clock's value.
    if (!IsValidChair(chair)) return;
    // Negative seconds leave the clock's value as it stands and only move the turn.
    if (m_clock && seconds >= 0) m_clock->SetValue(seconds);
    CGameStateHolder* holder = GetHolder();
    const bool underWay = holder && (holder->GetStateFlags() & kPlayUnderWay);
    if (CPlayerBoard* board = GetBoard(ChairToSeat(chair)); board && m_clock) {
        plat::POINT p{};
        // The detail position is 0 only while play is under way and the chair has to answer a
        // play. A free lead, or a turn before play starts, uses position 1.
        board->GetDetailPosition(&p, underWay ? (IsFreeLead() ? 1 : 0) : 1);
        m_clock->MoveTo(p.x, p.y);
        m_clock->Invalidate();
    }
    // This has to run before SetCurrentChair below, because the walk starts from the chair the
    // holder still names as current. If GetNextChair goes 0, 1, 2, 3 and the turn moves from 0 to
    // 3, the plays of chairs 1 and 2 are retired.
    if (underWay && IsValidChair(holder->GetCurrentChair()) && holder->GetCurrentChair() != chair) {
        // The chairs the turn passes over (out of the game) leave their plays; the chair that
        // just played keeps its own on the table until its next play or the round's end.
        const int current = holder->GetCurrentChair();
        int passed = GetNextChair(current);
        // The walk ends at the new chair, on coming back to the old one, or after PlayerCount
        // steps, so it stops even if GetNextChair never reaches the new chair.
        for (int step = 0; step < PlayerCount() && passed != chair && passed != current; ++step) {
            RetirePlayedCards(passed);
            passed = GetNextChair(passed);
        }
    }
    // The full turn time is kept here so that OnGameMessage can put it back on the clock when the
    // player returns after dropping out.
    if (SeatStateRecord* record = GetChairState(chair)) record->resetOperateTime = seconds;
    if (holder) holder->SetCurrentChair(chair);
    // Boards with no chair (a negative one) are skipped. Among the rest, just the board of the new
    // chair is active.
    for (CPlayerBoard* board : m_boards)
        if (board && board->GetChair() >= 0) board->SetActive(board->GetChair() == chair);
}

// Word 1 names a chair and the turn goes to the one after it, with the table's usual turn time.
// The message carries no time of its own that is read here.
void CCardTableView::OnNextTurn(const uint8_t* body, size_t length) {
    if (!HasWord(body, length, 1)) return;
    const int chair = NotifyWord(body, length, 1);
    if (!IsValidChair(chair)) return;
    SetCurrentPlayer(GetNextChair(chair), TurnSeconds());
}

// The turn is set again on the chair the holder already names, so SetCurrentPlayer retires no
// plays. It only refreshes the clock, the seat's turn time and the boards.
void CCardTableView::OnPlayBegin() {
    CGameStateHolder* holder = GetHolder();
    if (!holder) return;
    SetCurrentPlayer(holder->GetCurrentChair(), TurnSeconds());
    BeginOwnTurn();
}

// ---- Plays and passes ----

void CCardTableView::OnCardsThrown(const PlayCardsRecord& record) {
    const int chair = record.chair;
    if (!IsValidChair(chair)) return;
    // Work on a copy: the record is const, while the count is clamped and the cards may be sorted.
    // The clamped count bounds the later reads of play.cards, whatever number came in.
    PlayRecord play = record.play;
    const int n = std::clamp(play.count, 0, kMaxShownCards);
    play.count = n;
    const int32_t runs = CT_STRAIGHT | CT_PAIR_STRAIGHT | CT_AIRPLANE | CT_AIRPLANE_WITH_WINGS;
    // Runs are shown from high to low, except in sort modes 4 and 6, which keep the order the
    // cards came in.
    if ((play.type & runs) && m_sortMode != 4 && m_sortMode != 6) {
        const int level = LevelRank();
        // Rank order weighs ten times the suit, so the suit only breaks ties. Order 12 with suit 3
        // gives 123 and goes before order 12 with suit 1 (121), which goes before order 11 with
        // suit 3 (113).
        auto key = [level](int32_t id) { return CardOrder(id, level) * 10 + CardSuit(id); };
        std::stable_sort(play.cards, play.cards + n,
                         [&](int32_t a, int32_t b) { return key(a) > key(b); });
    }
    // The round remembers the play as it will be laid out, with the count clamped and any run
    // sorted.
    if (PlayStateRecord* round = GetRoundPlay()) {
        round->lastPlayChair = chair;
        round->lastPlay = play;
    }
    HidePlayButtons();
    PlayThrowSound(play.type, n);
    // The chair's last play makes room for this one.
    for (CCardSprite* card : m_cards)
        if (card && card->m_ownerChair == chair && card->m_cardState == CARD_JUST_PLAYED) {
            // Done before the new cards are taken in the loop below, so that this sweep can only
            // meet the chair's earlier play.
            card->m_cardState = CARD_PLAYED_BEFORE;
            card->Refresh();
        }
    const int seat = ChairToSeat(chair);
    const uint32_t period = GetMinActionPeriod();
    // A card's way is cut into this many parts, so long and short flights take about as many
    // steps. A period of 20 gives 130 / 20 = 6. A period of 0 is raised to 1 to avoid dividing by
    // zero, and one above 130 would give 0 parts, so the result is held at 1 or more.
    const int divisor = std::max(1, int(130 / std::max<uint32_t>(period, 1)));
    for (int i = 0; i < n; ++i) {
        const int32_t id = play.cards[i];
        // An id of -1 names no card. It is skipped but still uses up its i, so the cards after it
        // keep their place in the row and their delay.
        if (id == -1) continue;
        CCardSprite* card = TakePlayedCard(chair, seat, id, n, i);
        if (!card) continue;
        card->m_flying = true;
        card->Refresh();
        CardPoint to;
        card->GetPlayedPosition(&to);
        const double distance = std::hypot(to.x - card->GetX(), to.y - card->GetY());
        // With 6 parts, a distance of 300 gives a speed of 50. A card closer than 6 would round
        // down to 0 and never arrive, hence the floor of 1.
        const double speed = std::max(1.0, std::floor(distance / divisor));
        EventRecord done;
        // The event carries the sprite's own id and is handed to the move, so the end of the
        // flight can be matched to the card that was marked as flying.
        MakeEventRecord(&done, card->GetId(), CMD_CARD_FLIGHT_DONE, 0, 0);
        BeginGroup();
        // Each card waits its turn before its move, so the play leaves the hand one card after
        // another. With a period of 20 the third card (i = 2) starts after 40.
        ActionDelay(uint32_t(i) * period, nullptr);
        NextGroup();
        ActionMoveTo(card, to.x, to.y, speed, 0, speed, &done);
        EndGroup();
    }
    // The hand is counted only after the loop has taken the played cards out of it, or the number
    // would still include them.
    UpdateHandCount(chair);
    if (chair == OwnChair()) SortHand(m_sortMode);
    // The next chair and its seconds come from the message and are not worked out here. The turn
    // moves last, once the play is recorded and its cards are on their way.
    SetCurrentPlayer(record.nextChair, record.spare24[1]);
    BeginOwnTurn();
}

void CCardTableView::PlayThrowSound(int type, int count) {
    // Bombs of 4, 5 and 6 cards have a sound each, found at count - 4, and 7 or more share one. A
    // count below 4 plays nothing, which also keeps the index from going negative.
    if (type == CT_BOMB) {
        if (count < 4) return;
        static const char* const kBombs[] = {"Snd_Bomb4", "Snd_Bomb5", "Snd_Bomb6"};
        PlaySound(count <= 6 ? kBombs[count - 4] : "Snd_Bomb78");
    } else if (type == CT_FOUR_JOKERS) {
        PlaySound("Snd_4King");
    } else {
        PlaySound("Snd_Throw");
    }
}

void CCardTableView::OnPlayerPass(const uint8_t* body, size_t length) {
    // Word 8 is the highest one read, so this single test covers words 2, 4 and 5 as well.
    if (!HasWord(body, length, 8)) return;
    const int chair = NotifyWord(body, length, 2);
    const int next = NotifyWord(body, length, 4);
    if (!IsValidChair(chair)) return;
    PlaySound("Snd_Pass");
    HidePlayButtons();
    ShowPassMark(chair, kPassMark, 0);
    // A nonzero word 5 closes the round: nobody holds the last play any more and the whole table
    // is retired. That sweep also hides the status picture on every board, including the pass mark
    // shown just above.
    if (NotifyWord(body, length, 5)) {
        if (PlayStateRecord* round = GetRoundPlay()) round->lastPlayChair = -1;
        RetirePlayedCards(-1);
    }
    SetCurrentPlayer(next, NotifyWord(body, length, 8));
    BeginOwnTurn();
}

// Returns where the board's status picture stands, or a zero point when there is no board or
// picture. The picture itself is set only for kPassMark; any other mark just asks for the
// position.
plat::POINT CCardTableView::ShowPassMark(int chair, int mark, int) {
    CPlayerBoard* board = GetBoard(ChairToSeat(chair));
    if (!board) return plat::POINT{};
    if (mark == kPassMark) board->ShowStatusPicture("文字_不出");
    PictureEntity* word = board->GetStatusPicture();
    return word ? plat::POINT{int(word->GetX()), int(word->GetY())} : plat::POINT{};
}

// A negative chair means all chairs. The sprites keep their owner and only change state from just
// played to played before.
void CCardTableView::RetirePlayedCards(int chair) {
    for (CCardSprite* card : m_cards) {
        if (!card || card->m_cardState != CARD_JUST_PLAYED) continue;
        if (chair >= 0 && card->m_ownerChair != chair) continue;
        card->m_cardState = CARD_PLAYED_BEFORE;
        card->Refresh();
    }
    // Status pictures are hidden apart from the cards, because a chair that passed has a mark on
    // its board but may have no card to retire.
    for (CPlayerBoard* board : m_boards)
        if (board && (chair < 0 || board->GetChair() == chair)) board->HideStatusPicture();
}

// ---- Hand counts ----

void CCardTableView::UpdateHandCount(int chair) {
    if (!IsValidChair(chair)) return;
    const int count = CountCards(chair, CARD_IN_HAND);
    // Seat 0 keeps the indexes it has, as its order belongs to SortHand. The hands at the other
    // seats are numbered here and then put in rank order.
    const bool side = ChairToSeat(chair) != 0;
    int index = 0;
    for (CCardSprite* card : m_cards) {
        if (!card || card->m_ownerChair != chair || card->m_cardState != CARD_IN_HAND) continue;
        if (side) card->m_index = index++;
        card->m_count = count;
        card->Refresh();
    }
    if (side) OrderHandByRank(chair);
    // This comes last because the number is placed beside a sprite looked up by its index, and the
    // indexes have only now settled.
    PlaceCountNumber(chair, count);
}

void CCardTableView::OrderHandByRank(int chair) {
    CCardSprite* cards[kMaxCardSprites];
    int n = 0;
    for (CCardSprite* card : m_cards)
        if (card && card->m_ownerChair == chair && card->m_cardState == CARD_IN_HAND)
            cards[n++] = card;
    const int level = LevelRank();
    // Lowest order comes first. Cards of equal order, such as hidden ones that all have the id -1,
    // keep their order among themselves, so hidden hands do not shuffle on each update.
    std::stable_sort(cards, cards + n, [&](const CCardSprite* a, const CCardSprite* b) {
        return CardOrder(a->m_cardId, level) < CardOrder(b->m_cardId, level);
    });
    for (int i = 0; i < n; ++i) {
        cards[i]->m_index = i;
        cards[i]->Refresh();
    }
}

void CCardTableView::PlaceCountNumber(int chair, int count) {
    const int seat = ChairToSeat(chair);
    CPlayerBoard* board = GetBoard(seat);
    // Seat 0 shows no count number, and a negative seat is no seat.
    if (seat <= 0 || !board) return;
    board->SetRestCards(count);
    // The number hangs on one end of the hand: index 0 for seat 1 and for seat 2 of four players,
    // the last card for seat 3 and for seat 2 otherwise.
    const bool four = PlayerCount() == 4;
    int index = 0;
    if (seat == 2 && !four) index = count - 1;
    if (seat == 3) index = count - 1;
    const CCardSprite* reference = FindSpriteAt(chair, index);
    // With no sprite at that index the number keeps its old place, though its value has already
    // been changed above.
    if (!reference) return;
    const EntityBase* body = const_cast<CCardSprite*>(reference)->GetBody();
    const int x = int(reference->GetX()), y = int(reference->GetY());
    const int half = int(body->GetWidth() / 2);
    // With four players the number for seat 2 goes to the right of the card, elsewhere below it.
    // For a card 70 wide and a number 20 wide, that is x + 35 + 10 + 5, which leaves a gap of 5
    // between the edges.
    if (four && seat == 2)
        board->MoveRestCards(x + half + board->GetRestCardsWidth() / 2 + 5, y);
    else
        board->MoveRestCards(x, y + half + board->GetRestCardsHeight() / 2 + 5);
}

// ---- Game start, round and table ----

void CCardTableView::OnGameStart() {
    for (CPlayerBoard* board : m_boards)
        if (board) board->ResetForGame();
    // Only a seated player reports itself present; a spectator stays silent.
    if (!IsSpectator()) SendGameData(GD_PRESENT, 0, nullptr, 0);
    for (int chair = 0; chair < PlayerCount(); ++chair) UpdateHandCount(chair);
    StartClock();
    if (CGameStateHolder* holder = GetHolder())
        SetCurrentPlayer(holder->GetCurrentChair(), TurnSeconds());
    CGameApp* app = GetApp();
    if (app && app->IsMatchMode())
        ShowMatchInfo();
    else
        ShowGameInfo();
    SortHand(1);
    ShowSortButtons(1);
    BeginOwnTurn();
    const PlayStateRecord* round = GetRoundPlay();
    if (!round) return;
    for (int chair = 0; chair < PlayerCount(); ++chair) {
        if (!IsSpectator() && chair == OwnChair()) continue;
        // The boards were reset at the start of the game, so the offline marks are put back from
        // the state flags. The player's own chair is left out, but a spectator sees the mark on
        // the watched chair too.
        if (!(round->chairState[chair] & kOfflineFlags)) continue;
        if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowOffline(true);
    }
}

void CCardTableView::ShowSortButtons(int flag) {
    CGameApp* app = GetApp();
    if (IsReplaying() || (app && app->IsPlayerListHidden())) return;
    // A spectator has no hand to sort, so only the button for asking to see cards is shown,
    // whatever the flag says.
    if (IsSpectator()) {
        ShowButton(m_askCardButton, true);
        return;
    }
    ShowButton(m_resultButton, flag != 0);
    for (PictureButton* button : m_sortButtons) ShowButton(button, flag != 0);
    ShowButton(m_autoPlayButton, flag != 0);
}

// Brings the table's working state to that of an empty table: no drag anchor, no hints, sprites
// reset and numbered in array order, and hand counts at zero.
void CCardTableView::InitTable() {
    m_boardCount = PlayerCount();
    m_dragAnchor = -1;
    m_tableWord = m_raisedCount = m_lastSortButton = 0;
    m_autoPlayOffTime = 0;
    m_hintRecord.Clear();
    m_wholeGroupHint.Clear();
    for (int i = 0; i < kMaxCardSprites; ++i) {
        CCardSprite* card = m_cards[i];
        if (!card) continue;
        card->Reset();
        card->m_index = i;
        card->Refresh();
    }
    for (CPlayerBoard* board : m_boards)
        if (board) board->ResetForGame();
    for (int chair = 0; chair < m_boardCount; ++chair)
        if (SeatStateRecord* record = GetChairState(chair)) record->handCount = 0;
    // An empty handle means no repeat is running. Clearing it after the stop keeps a later call
    // from stopping the same action twice.
    if (!(m_clockRepeat == ActionHandle{})) StopAction(m_clockRepeat);
    m_clockRepeat = ActionHandle{};
}

void CCardTableView::OnRoundInfo(const uint8_t*, size_t) {
    for (CPlayerBoard* board : m_boards)
        if (board) board->ResetForGame();
    CGameApp* app = GetApp();
    CGameStateHolder* holder = GetHolder();
    // A replay writes no round line in the chat, but the table below is still set up for it.
    if (app && !IsReplaying()) {
        const int round = app->GetMatchScreen().round;
        const int game = holder ? holder->GetGameCount() : 0;
        // A match whose round is still 0 falls through to the plain line with table and game
        // number.
        if (app->IsMatchMode() && round > 0) {
            WriteChat(FormatText(" <c=%d><size=16>淘汰赛第%s轮\r\n", 255, ChineseNumeral(round)));
        } else {
            WriteChat(FormatText("\r\n<c=%d><size=16><第%d桌,第%d局>\r\n", 0xFF0000,
                                 app->GetTableNo(), game));
            if (app->IsSilverRoom())
                WriteChat(FormatText("\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", game,
                                     holder ? holder->GetBaseDeposit() : 0));
            else
                WriteChat(FormatText("\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", game,
                                     holder ? holder->GetBaseScore() : 0));
        }
    }
    // The table is emptied before the info box is drawn, and the hook runs last, when everything
    // else is in place.
    InitTable();
    if (app && app->IsMatchMode())
        ShowMatchInfo();
    else
        ShowGameInfo();
    HideWaitPicture();
    OnRoundInfoHook();
}

void CCardTableView::OnPlayerStarted(int chair) {
    CGameApp* app = GetApp();
    // Matches show no ready marks or chat lines for single players.
    if (!app || app->IsMatchMode() || !IsValidChair(chair)) return;
    if (chair != OwnChair())
        WriteChat(
            FormatChatLine("<c=%d> %s 已经开始\r\n", 8421504, app->GetChairDisplayName(chair)));
    // A chair ready for the next round has done with the last one: its last play goes from
    // under its ready mark.
    if (!IsGamePlaying()) RetirePlayedCards(chair);
    if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowReady();
}

void CCardTableView::OnPlayerOffline(int32_t userId) {
    CGameApp* app = GetApp();
    if (!app || !app->IsSeatedUser(userId)) return;
    const int chair = app->GetUserChair(userId);
    if (!IsValidChair(chair)) return;
    // For a spectator, OwnChair is the chair being watched, so that player dropping out is
    // announced like anyone else's.
    if (IsSpectator() || chair != OwnChair()) {
        WriteChat(FormatChatLine(" <z=kq系统通知> <c=%d>%s掉线了!\r\n", 4953725,
                                 app->GetChairDisplayName(chair)));
        if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowOffline(true);
        return;
    }
    // The notice is about this player, who is evidently here, so it is answered with a presence
    // message and no offline mark.
    SendGameData(GD_PRESENT, 0, nullptr, 0);
}

// ---- Game messages ----

void CCardTableView::OnGameMessage(int32_t code, const uint8_t* payload, int length) {
    if (code != GD_PLAYER_RETURNED && code != GD_AUTO_PLAY_ON && code != GD_AUTO_PLAY_OFF) return;
    // A negative length counts as 0 and fails this test, so the cast of length on the next line
    // cannot wrap round.
    if (!HasWord(payload, size_t(std::max(length, 0)), 0)) return;
    const int chair = NotifyWord(payload, size_t(length), 0);
    if (!IsValidChair(chair)) return;
    if (code == GD_AUTO_PLAY_ON) {
        OnAutoPlayStarted(chair);
        return;
    }
    if (code == GD_AUTO_PLAY_OFF) {
        OnAutoPlayStopped(chair);
        return;
    }
    CPlayerBoard* board = GetBoard(ChairToSeat(chair));
    // A return is announced only for a board marked offline, so a repeated message writes no
    // second chat line.
    if (!board || !board->IsOffline()) return;
    CGameApp* app = GetApp();
    if (app)
        WriteChat(FormatChatLine(" <z=kq系统通知> <c=%d>%s重新回到了游戏!\r\n",
                                 GetIntSetting(CFG_APP_TEXT_COLOR_2),
                                 app->GetChairDisplayName(chair)));
    board->ShowOffline(false);
    ShowButton(m_clock, true);
    CGameStateHolder* holder = GetHolder();
    // If it is the returned player's turn, the clock goes back to the whole time stored by
    // SetCurrentPlayer: a turn of 30 seconds with 12 left shows 30 again.
    if (holder && holder->GetCurrentChair() == chair && m_clock)
        if (const SeatStateRecord* record = GetChairState(chair))
            m_clock->SetValue(record->resetOperateTime);
}

void CCardTableView::OnGameMessage2(int32_t code, const uint8_t* payload, int length) {
    if (code == GD_SHOW_HAND) OnShowHandCards(payload, size_t(std::max(length, 0)));
}

void CCardTableView::OnAutoPlayStarted(int chair) {
    if (!IsValidChair(chair)) return;
    // Only the seated player's own client switches its auto-play state. Everyone else, spectators
    // of that chair included, just gets the mark on the board.
    if (chair == OwnChair() && !IsSpectator()) {
        SetAutoPlay(1);
        WriteChat(" <m=kq系统通知> #r游戏托管已启动,单击鼠标解除!\r\n");
    }
    if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowAutoPlay(true);
}

void CCardTableView::OnAutoPlayStopped(int chair) {
    if (!IsValidChair(chair)) return;
    if (chair == OwnChair() && !IsSpectator()) {
        m_autoPlayOffTime = GetTime();
        SetAutoPlay(0);
        WriteChat(" <z=kq系统通知> #b游戏托管已解除!\r\n");
    }
    if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowAutoPlay(false);
}

// ---- Seeing cards ----

void CCardTableView::OnLookCardAsked(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    if (!app || !HasWord(body, length, 0)) return;
    const int32_t asker = NotifyWord(body, length, 0);
    const PlayerRecord* record = app->FindPlayer(asker);
    if (!record) return;
    EventRecord agree, refuse;
    // Both answers are the same command with the asker's id, and differ only in the last value: 1
    // agrees, 0 refuses.
    MakeEventRecord(&agree, GetId(), CMD_LOOK_CARD_ANSWER, asker, 1);
    MakeEventRecord(&refuse, GetId(), CMD_LOOK_CARD_ANSWER, asker, 0);
    auto* box = new CLookCardRequestBox;
    CGameFrame* scene = GetMainScene();
    (scene ? static_cast<EntityBase*>(scene) : this)->AddObject(box);
    const std::string name = plat::FieldText(record->name);
    const std::string picture = GetTableCharacterPicture(record->characterId, 1);
    box->Show(name.c_str(), picture.c_str(), &agree, &refuse);
    box->SetZ(kRequestBoxZ);
    box->Show();
    box->Invalidate();
    PlaySound("SndHi");
    // The scene brings it in at the table's bottom right, as it does its own notice boxes; a
    // box never placed stays off the screen.
    if (scene) scene->SlideInNoticeBox(box);
}

void CCardTableView::OnLookCardAnswer(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    if (!app || !HasWord(body, length, 5)) return;
    const int32_t owner = NotifyWord(body, length, 0);
    const int chair = NotifyWord(body, length, 3);
    const int32_t spectator = NotifyWord(body, length, 4);
    const int allow = NotifyWord(body, length, 5);
    WriteChat(FormatChatLine(" <c=%d>%s%s%s看牌 \r\n", 2906200, app->GetUserName(owner),
                             allow ? "允许" : "禁止", app->GetUserName(spectator)));
    // Everybody reads the chat line, but only the refused spectator, watching that very chair with
    // its cards in view, goes on to hide them.
    if (allow || spectator != app->GetUserID() || chair != OwnChair() || !HasWatchedCards()) return;
    for (CCardSprite* card : m_cards) {
        if (!card || card->m_ownerChair != chair || card->m_cardState != CARD_IN_HAND) continue;
        card->m_faceUp = false;
        // The id is dropped along with the face, so the client no longer knows the card it showed.
        card->m_cardId = -1;
        card->Refresh();
    }
}

void CCardTableView::OnShowHandCards(const uint8_t* body, size_t length) {
    if (!HasWord(body, length, 2)) return;
    const int chair = NotifyWord(body, length, 1);
    if (!IsValidChair(chair)) return;
    const int announced = std::clamp(NotifyWord(body, length, 2), 0, kMaxShownCards);
    // The three leading words take 12 bytes, and the check for word 2 ensures they are there, so
    // the subtraction cannot wrap. A body of 40 bytes that announces 10 cards holds (40 - 12) / 4
    // = 7, and only those are read.
    const int count = std::min<int>(announced, int((length - 12) / 4));
    int32_t ids[kMaxShownCards];
    for (int i = 0; i < count; ++i) ids[i] = NotifyWord(body, length, 3 + size_t(i));
    ShowChairCards(chair, ids, count);
    // Now that the ids are known, this puts a side hand in rank order. Until then its hidden cards
    // all ranked alike.
    UpdateHandCount(chair);
    if (IsSpectator() && chair == OwnChair()) ShowButton(m_askCardButton, false);
}

void CCardTableView::ShowChairCards(int chair, const int32_t* ids, int count) {
    if (count < 0 || count > kMaxShownCards) return;
    int32_t sorted[kMaxShownCards];
    std::copy(ids, ids + count, sorted);
    SortCardIds(sorted, count);
    // The ids must match the hand one to one. If the numbers differ, the hand stays as it is and
    // is not shown in part.
    if (count != CountCards(chair, CARD_IN_HAND)) return;
    int next = 0;
    // Going up through the indexes gives the sorted ids to the sprites in the order they stand. A
    // gap in the indexes uses up no id, since next moves on only when a sprite is found.
    for (int index = 0; index < kMaxCardSprites && next < count; ++index) {
        for (CCardSprite* card : m_cards) {
            if (!card || card->m_ownerChair != chair || card->m_cardState != CARD_IN_HAND ||
                card->m_index != index)
                continue;
            card->m_faceUp = true;
            card->m_count = count;
            card->m_cardId = sorted[next++];
            card->Refresh();
            break;
        }
    }
}

// ---- Info boxes ----

void CCardTableView::FadeInfoBox(CanvasEntity* box, int centreX, int centreY) {
    box->MoveTo(centreX, centreY);
    box->Show();
    // A replay shows the box at once. In a live game it starts invisible and fades in.
    if (IsReplaying()) {
        box->SetAlpha(1);
    } else {
        box->SetAlpha(0);
        ActionFadeTo(box, 0.1, 1.0, 30, nullptr);
    }
    box->Invalidate();
}

// The box of the picture, made once at its size and cleared with it drawn.
static CanvasEntity* PrepareInfoBox(CCardTableView* view, CanvasEntity*& box, const char* name) {
    PictureView back;
    view->GetRes(&back, name, 0);
    if (!back.record) return nullptr;
    // The box is a reference to the view's own pointer, so a canvas made here is kept and used
    // again by the next call.
    if (!box) {
        box = view->CreateCanvas(back.width, back.height, 0xff00ff);
        if (!box) return nullptr;
        box->SetZ(kInfoBoxZ);
    }
    box->Clear();
    box->DrawPicture(&back, 0, 0, -1, -1, 0, 1.0);
    return box;
}

static void DrawNamed(CCardTableView* view, CanvasEntity* box, const char* name, int x, int y) {
    PictureView picture;
    view->GetRes(&picture, name, 0);
    if (picture.record) box->DrawPicture(&picture, x, y, -1, -1, 0, 1.0);
}

void CCardTableView::ShowGameInfo() {
    CanvasEntity* box = PrepareInfoBox(this, m_gameInfoBox, "游戏信息框");
    if (!box) return;
    CGameStateHolder* holder = GetHolder();
    DrawNamed(this, box, "str_基础分", 10, 10);
    if (m_baseNumber) {
        PictureView fen;
        GetRes(&fen, "str_分", 0);
        // The text ends in this character, so its picture has to be known to the number before
        // Redraw. A score of 5 is drawn as \"5分\".
        if (fen.record) m_baseNumber->AddGlyph("分", &fen);
        const std::string text = FormatText("%d分", holder ? holder->GetBaseScore() : 0);
        m_baseNumber->Redraw(box, 80, 10, text.c_str(), PFD_LEFT);
    }
    DrawNamed(this, box, "str_翻牌", 10, 40);
    DrawNamed(this, box, "牌角", 85, 40);
    plat::RECT r;
    GetRect(&r);
    // MoveTo takes the centre, so half the size is added to the margin: a box 200 wide is centred
    // at left + 110 and its edge stands 10 inside the table.
    FadeInfoBox(box, r.left + int(box->GetWidth()) / 2 + 10,
                r.top + int(box->GetHeight()) / 2 + 10);
}

void CCardTableView::ShowMatchInfo() {
    CGameApp* app = GetApp();
    if (!app) return;
    bool listed = false;
    for (const RankEntry& entry : app->GetRankList().entries)
        listed |= entry.userId == app->GetUserID();
    // A user who is not in the rank list gets no match box, and a box already on show is left
    // untouched.
    if (!listed) return;
    CanvasEntity* box = PrepareInfoBox(this, m_gameInfoBox, "比赛信息框");
    if (!box) return;
    CGameStateHolder* holder = GetHolder();
    const int base = holder ? holder->GetBaseScore() : 0;
    const std::string kind = MatchKindText();
    box->SetPen(8504723, 1.0);
    const bool rounds = kind == "定局淘汰";
    if (rounds) {
        box->SetFont(20, 400, "宋体");
        box->DrawTextCentred(int(box->GetWidth()) / 2, 25,
                             FormatText("本轮第%d局", holder ? holder->GetGameCount() : 0).c_str());
    }
    box->SetFont(12, 400, "宋体");
    // The headline with the game number takes the top of the box for this kind of match, so the
    // three lines start 10 lower than otherwise.
    const int y0 = rounds ? 40 : 30;
    box->DrawTextAt(20, y0, FormatText("基础分  : %d分", base).c_str());
    box->DrawTextAt(20, y0 + 20, FormatText("赛制    : %s", kind.c_str()).c_str());
    box->DrawTextAt(
        20, y0 + 40,
        FormatText("赛制说明: %s", plat::GbkCut(MatchDescriptionText(), 200).c_str()).c_str());
    plat::RECT r;
    GetRect(&r);
    FadeInfoBox(box, r.left + int(box->GetWidth()) / 2, r.top + int(box->GetHeight()) / 2);
}

// ---- Waiting and the next game ----

void CCardTableView::ShowWaitPicture() {
    if (IsGamePlaying()) return;
    if (!m_waitPicture) {
        PictureView view;
        GetRes(&view, "waitsolo", 0);
        m_waitPicture = CreatePicture(&view);
        if (!m_waitPicture) return;
        m_waitPicture->SetZ(kWaitPictureZ);
    }
    PlaceWaitPicture();
    // An animation from an earlier call is stopped first, so calling this repeatedly never leaves
    // two running on the picture.
    StopActions(m_waitPicture->GetId());
    ActionAnimate(m_waitPicture, 0, -1, 0, 0, nullptr);
    m_waitPicture->Show();
    m_waitPicture->Invalidate();
}

void CCardTableView::HideWaitPicture() {
    if (!m_waitPicture) return;
    StopActions(m_waitPicture->GetId());
    ShowButton(m_waitPicture, false);
}

void CCardTableView::PlaceWaitPicture() {
    if (!m_waitPicture) return;
    plat::RECT r;
    GetRect(&r);
    const int W = r.right - r.left, H = r.bottom - r.top;
    int y = r.top + 3 * H / 4;
    if (IsSeatOccupied(0)) {
        PictureView board;
        GetRes(&board, "PlayerBoardSmall", 0);
        // With seat 0 taken, the picture must clear the board and 270 above it. For a height of
        // 700, a board of 100 and a picture of 60 the limit is 700 - 100 - 270 - 30 = 300, which
        // beats the middle at 350. With seat 0 empty it would stand at 525.
        y = r.top + std::min(H / 2, H - board.height - 270 - int(m_waitPicture->GetHeight()) / 2);
    }
    m_waitPicture->MoveTo(r.left + W / 2, y);
    m_waitPicture->Invalidate();
}

void CCardTableView::OnTableWaitingNotify() {
    if (IsGamePlaying()) return;
    for (CPlayerBoard* board : m_boards)
        if (board) board->ClearPlayer();
    ShowWaitPicture();
}

void CCardTableView::OnNextRound() {
    if (IsGamePlaying()) return;
    if (MessageSequencer* sequencer = GetSceneSequencer()) sequencer->SendNext();
    if (CGameStateHolder* holder = GetHolder()) holder->ResetGameState();
    ResetTable();
    CGameApp* app = GetApp();
    // Without a rank list the other players' boards are emptied. The loop starts at 1, so seat 0
    // keeps its player.
    if (app && app->GetRankList().entries.empty())
        for (int seat = 1; seat < kMaxBoards; ++seat)
            if (m_boards[seat]) m_boards[seat]->ClearPlayer();
    if (app && app->IsMatchMode())
        if (CGameServerClient* client = app->GetGameClient()) {
            std::string text;
            client->RequestMatchReady(text);
        }
}

// ---- The replay recorder ----

void CCardTableView::OnAnyNotify(int32_t code, const uint8_t* body, size_t length) {
    if (!GetRecorder()) return;
    CGameApp* app = GetApp();
    if (app && app->IsMatchMode())
        RecordNotifyMatch(code, body, length);
    else
        RecordNotify(code, body, length);
}

void CCardTableView::RecordNotify(int32_t code, const uint8_t* body, size_t length) {
    ReplayRecorder* recorder = GetRecorder();
    if (!recorder) return;
    // The opening message only starts the recording and is not written as a packet here. Until it
    // arrives, the test below drops everything else.
    if (code == 211040 || code == 211028) {
        recorder->BeginRecord();
        return;
    }
    if (!recorder->IsRecording()) return;
    if (code == 221170 || code == 223100 || code == 229500) {
        recorder->RecordPacket(code, body, length);
        return;
    }
    if (code != 211080) return;
    // The closing packet is recorded before the file is saved, so the file contains it.
    recorder->RecordPacket(code, body, length);
    OnReplaySaved();
    CGameApp* app = GetApp();
    std::string path;
    recorder->SaveFile(path, app ? app->IsExtraOptionBit17() : 0);
    // SaveFile fills in the path, and the chat link needs its folder: D:\\replays\\a.rec becomes
    // D:\\replays. A path with no backslash is used whole.
    const size_t slash = path.find_last_of('\\');
    const std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
    WriteChat(FormatText(" <z=kq系统通知><c=255> 游戏录像已保存到<url_text=%s,录像目录><c=255>\r\n",
                         folder.c_str()));
}

// Follows the same course as RecordNotify with other codes: 211040, which starts an ordinary
// recording, is a plain packet here. The file is saved without a chat line or a call to
// OnReplaySaved.
void CCardTableView::RecordNotifyMatch(int32_t code, const uint8_t* body, size_t length) {
    ReplayRecorder* recorder = GetRecorder();
    if (!recorder) return;
    if (code == 211150) {
        recorder->BeginRecord();
        return;
    }
    if (!recorder->IsRecording()) return;
    if (code == 211040 || code == 211160 || code == 229500) {
        recorder->RecordPacket(code, body, length);
    } else if (code == 211080) {
        recorder->RecordPacket(code, body, length);
        std::string path;
        recorder->SaveFile(path, 0);
    }
}
