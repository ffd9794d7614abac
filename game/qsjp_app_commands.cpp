// The offline chat commands: typed into the chat input while a replay runs without hall and
// server, they put the table's screens up (the deal, the clock, the result box, the boxes and
// the card counter) with sample data where a command needs some.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/rich_text.h"
#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "framework/notify_codes.h"
#include "game/card_counter_panel.h"
#include "game/card_sprite.h"
#include "game/qsjp_app.h"
#include "game/qsjp_game_frame.h"
#include "game/qsjp_table_view.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "rules/qsjp_table.h"

namespace {

// OnChatCommand looks the typed text up in kChatCommands and runs the commands that can do without
// a table view itself; the others go to RunViewCommand, which is called only when there is a view.
// A new command therefore needs a value here, a row in the table and a case in one of the two
// switches. Without a case it falls into a default branch and does nothing, yet still counts as
// handled.
enum class ChatCommand {
    Quit,
    CardMaster,
    SampleChat,
    Sample27,
    SampleResult,
    LookCardAsk,
    Deal,
    MoveClock,
    SystemBoard,
    RemindPass,
    FlipAutoPlay,
    RefreshCards,
    GameWin,
    SortRankList,
    ClearFace,
};

// The whole text must match, letter case included: "/DealCard" is found, while "/dealcard" or
// "/DealCard 2" is not and goes back to the caller as chat.
const struct {
    const char* text;
    ChatCommand command;
} kChatCommands[] = {
    {"/QuitGame", ChatCommand::Quit},
    {"/cardmaster", ChatCommand::CardMaster},
    {"/chat", ChatCommand::SampleChat},
    {"/pgl", ChatCommand::Sample27},
    {"/showgamewin", ChatCommand::SampleResult},
    {"/test", ChatCommand::LookCardAsk},
    {"/DealCard", ChatCommand::Deal},
    {"/MoveClock", ChatCommand::MoveClock},
    {"/ShowSystem", ChatCommand::SystemBoard},
    {"/ReMindPass", ChatCommand::RemindPass},
    {"/AutoPlay", ChatCommand::FlipAutoPlay},
    {"/FreshCard", ChatCommand::RefreshCards},
    {"/GameWin", ChatCommand::GameWin},
    {"/FreshRankList", ChatCommand::SortRankList},
    {"/clearface", ChatCommand::ClearFace},
};

constexpr int kChairs = 3;
constexpr int kSampleCards = 27;
constexpr int kClockSeconds = 30;
constexpr int kSystemBoardSeconds = 5;
constexpr size_t kChatTextAt = 48;  // the chat record's text, after the sender's head
constexpr uint32_t kOwnRowColor = 255;
constexpr uint32_t kOtherRowColor = 2302755;

// Gives 0..n-1, and 0 when n is 0 or less, so the remainder is never taken by zero. The generator
// is seeded once, on the first call, and shared by all the samples.
int RandomBelow(int n) {
    static std::minstd_rand random{std::random_device{}()};
    return n > 0 ? int(random() % uint32_t(n)) : 0;
}

// The ids of the game's pack in a random order.
std::vector<int32_t> ShuffledPack() {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < QSJP_DECK_SIZE; ++id)
        if (std::find(std::begin(QSJP_LEFT_OUT_CARDS), std::end(QSJP_LEFT_OUT_CARDS), id) ==
            std::end(QSJP_LEFT_OUT_CARDS))
            ids.push_back(id);
    // Fisher-Yates from the end: the last of the first i ids changes places with one of those i,
    // possibly itself, so each id can land in any place and none is lost or doubled.
    for (size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[size_t(RandomBelow(int(i)))]);
    return ids;
}

// A round's sample amounts: one winner takes what the other two lose.
struct SampleRound {
    // The three amounts add up to zero, and the winner's cardsLeft stays 0.
    int winner = 0;
    int32_t amounts[kChairs] = {};
    int32_t cardsLeft[kChairs] = {};
};

// Each loser pays base for each card left. With base 10, winner 1 and 3 and 5 cards left on chairs
// 0 and 2, the amounts become -30, +80 and -50.
SampleRound MakeSampleRound(int32_t base) {
    SampleRound round;
    round.winner = RandomBelow(kChairs);
    for (int chair = 0; chair < kChairs; ++chair) {
        if (chair == round.winner) continue;
        // From 1 up to a full hand: a loser with no card left would be a second winner.
        round.cardsLeft[chair] = 1 + RandomBelow(QSJP_HAND_SIZE);
        round.amounts[chair] = -base * round.cardsLeft[chair];
        // The loser's amount is negative, so subtracting it adds to the winner's.
        round.amounts[round.winner] -= round.amounts[chair];
    }
    return round;
}

void WriteSampleChat(CQsjpApp& app) {
    const int32_t base = 10;
    const SampleRound round = MakeSampleRound(base);
    const char* unit = app.IsSilverRoom() ? "两" : "分";
    app.ShowChatLine(FormatText(app.IsSilverRoom()
                                    ? "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n"
                                    : "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n",
                                1, base));
    app.ShowChatLine("\r\n");
    app.ShowChatLine(FormatText(" <c=%d><size=14>===本局结束===\r\n", 0));
    for (int chair = 0; chair < kChairs; ++chair) {
        const std::string name = app.GetChairUserName(chair);
        const uint32_t color = chair == app.GetChairNo() ? kOwnRowColor : kOtherRowColor;
        // Pads the name to a column of 19 bytes: a 6-byte name gets 13 spaces, an 18-byte name
        // one, a longer one none. The test comes before the subtraction because size() is unsigned
        // and would wrap. The width counts bytes, not characters.
        const std::string pad(name.size() <= 18 ? 19 - name.size() : 0, ' ');
        // Only the plus sign is added by hand, as a negative amount prints its own minus.
        app.ShowChatLine(FormatChatLine(" <c=%d>[%s]%s<c=%d>%s%d %s\r\n", color, name, pad.c_str(),
                                        color, round.amounts[chair] >= 0 ? "+" : "",
                                        round.amounts[chair], unit));
    }
    app.ShowChatLine("\r\n");
    // A quick phrase from a random seat, as the server would pass it on.
    CServerNotifyHandler* handler = app.GetNotifyHandler();
    const std::vector<std::string>& phrases = QuickPhrases();
    // The result lines above are already written by now; only the phrase is dropped.
    if (!handler || phrases.empty()) return;
    const int32_t sender = app.GetPlayerTable().seats[RandomBelow(kChairs)].userId;
    const std::string& text = phrases[size_t(RandomBelow(int(phrases.size())))];
    // The head is 48 zero bytes with the sender's id in the first four; the text follows and then
    // its closing zero. A 10-byte phrase makes a record of 59 bytes.
    std::vector<uint8_t> record(kChatTextAt);
    std::memcpy(record.data(), &sender, sizeof sender);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    handler->OnNotify(NTF_CHAT_TEXT, record.data(), record.size());
}

// Every card off the table, then 27 face-down cards in the own hand.
void ShowSample27(CQsjpTableView& view) {
    const int own = view.SeatToChair(0);
    for (int i = 0; i < view.GetCardSpriteCount(); ++i) {
        CCardSprite* card = view.GetCardSprite(i);
        if (!card) continue;
        // Reset comes first, since the fields set below must outlast it. Sprites from index 27 on
        // keep what Reset leaves them, apart from their index.
        card->Reset();
        card->m_index = i;
        if (i < kSampleCards) {
            card->m_ownerChair = own;
            card->m_seatPosition = 0;
            card->m_cardState = CARD_IN_HAND;
            // The count is that of the whole row, the same on each of its cards; m_index is the
            // card's place in it.
            card->m_count = kSampleCards;
        }
        card->Refresh();
    }
    view.UpdateHandCount(own);
}

// Random results in the game state: the winner out of cards, the others with some left and
// paying for them; then the result box shows them.
void ShowSampleResult(CQsjpTableView& view) {
    CQsjpGameStateHolder* holder = view.GetGameStateHolder();
    if (!holder) return;
    // One of 10, 20, 30, 40 and 50.
    const int32_t base = 10 * (1 + RandomBelow(5));
    const SampleRound round = MakeSampleRound(base);
    const std::vector<int32_t> pack = ShuffledPack();
    QsjpGameResultRecord result{};
    result.chairCount = kChairs;
    result.baseScore = base;
    result.game.winnerChair = round.winner;
    result.game.payerChair = -1;
    // Runs on across the chairs, so no card is left in two hands.
    size_t next = 0;
    for (int chair = 0; chair < kChairs; ++chair) {
        result.scoreDelta[chair] = round.amounts[chair];
        result.depositDelta[chair] = round.amounts[chair];
        // The winner's 2 points are the two losers' 1 each.
        result.game.levelPointChange[chair] = chair == round.winner ? 2 : -1;
        result.game.cardsLeftCount[chair] = round.cardsLeft[chair];
        int32_t* left = result.game.cardsLeftIds[chair];
        // Slots beyond the cards left hold -1, because 0 is a card id of its own.
        std::fill(left, left + GAME_HAND_SIZE, -1);
        for (int k = 0; k < round.cardsLeft[chair] && next < pack.size(); ++k)
            left[k] = pack[next++];
    }
    // The record goes into the holder before the box is shown, as the box gets no data of its own
    // from this call.
    holder->SetResultRecord(result);
    view.ShowResultBox();
}

// A look-card request of another seat's player, as a spectator's would come.
void ShowLookCardRequest(CQsjpApp& app, CQsjpTableView& view) {
    // Seat 1 or 2, never the own seat 0.
    const int chair = view.SeatToChair(1 + RandomBelow(kChairs - 1));
    // A negative chair would index before the seats; chair 0 stands in for it.
    const int32_t asker = app.GetPlayerTable().seats[chair >= 0 ? chair : 0].userId;
    uint8_t body[sizeof asker];
    std::memcpy(body, &asker, sizeof asker);
    view.OnLookCardAsked(body, sizeof body);
}

// The deal of the state's hand; without one a sample hand of the pack is dealt.
void StartDeal(CQsjpTableView& view) {
    CQsjpGameStateHolder* holder = view.GetGameStateHolder();
    if (!holder) return;
    // A reference: the sample hand below is written into the holder's own record, and so must be
    // there before InitTable.
    GameStartRecord& start = holder->GetStartRecord();
    if (start.handSize < 1) {
        const std::vector<int32_t> pack = ShuffledPack();
        start.handSize = QSJP_HAND_SIZE;
        std::copy(pack.begin(), pack.begin() + QSJP_HAND_SIZE, start.ownCards);
    }
    view.InitTable();
    view.OnRoundInfoHook();
}

// The caller has checked the view, so each case may use it directly.
void RunViewCommand(ChatCommand command, CQsjpApp& app, CQsjpTableView& view) {
    switch (command) {
        case ChatCommand::SampleResult:
            ShowSampleResult(view);
            break;
        case ChatCommand::Sample27:
            ShowSample27(view);
            break;
        case ChatCommand::LookCardAsk:
            ShowLookCardRequest(app, view);
            break;
        case ChatCommand::Deal:
            StartDeal(view);
            break;
        case ChatCommand::MoveClock:
            view.SetCurrentPlayer(RandomBelow(kChairs), kClockSeconds);
            break;
        case ChatCommand::SystemBoard:
            view.ShowSystemBoard("系统消息：这是一条测试消息", kSystemBoardSeconds);
            break;
        case ChatCommand::RemindPass:
            view.BlinkPassHint();
            break;
        case ChatCommand::FlipAutoPlay:
            view.SetAutoPlay(!view.GetAutoPlay());
            break;
        case ChatCommand::RefreshCards:
            for (int i = 0; i < view.GetCardSpriteCount(); ++i)
                if (CCardSprite* card = view.GetCardSprite(i)) card->Refresh();
            break;
        case ChatCommand::GameWin:
            view.SendGameData(GD_GAME_WIN, 0, nullptr, 0);
            break;
        case ChatCommand::ClearFace:
            if (CanvasEntity* face = view.GetFaceCanvas()) {
                face->Clear();
                face->Invalidate();
            }
            break;
        // The commands that OnChatCommand runs itself do not get here.
        default:
            break;
    }
}

}  // namespace

// The result tells the caller whether the text is used up: 1 for a known command, 0 for text that
// is still to be sent as chat.
int CQsjpApp::OnChatCommand(const std::string& text) {
    // With a hall and server even the exact text of a command is plain chat.
    if (!IsOfflineMode()) return 0;
    const auto* found = std::find_if(std::begin(kChatCommands), std::end(kChatCommands),
                                     [&](const auto& c) { return text == c.text; });
    if (found == std::end(kChatCommands)) return 0;
    // Null when there is no view yet or it is of another class.
    auto* view = dynamic_cast<CQsjpTableView*>(GetGameView());
    switch (found->command) {
        case ChatCommand::Quit:
            // Posted rather than quitting on the spot, so this call still returns to the chat
            // input first.
            plat::PostMessage(GetMainWindowHandle(), plat::WM_QUIT, 0, 0);
            break;
        case ChatCommand::SampleChat:
            WriteSampleChat(*this);
            break;
        case ChatCommand::SortRankList:
            SortRankList();
            break;
        case ChatCommand::CardMaster:
            ShowCardMaster(view);
            break;
        default:
            // Without a view the command does nothing, but 1 is still returned and the text does
            // not go out as chat.
            if (view) RunViewCommand(found->command, *this, *view);
            break;
    }
    return 1;
}

// The option bit also tells whether the pack was loaded, so it is tested before it is set; a
// second "/cardmaster" then skips the loading. The view may be null: the pack and the bit are
// still dealt with.
void CQsjpApp::ShowCardMaster(CQsjpTableView* view) {
    constexpr int kCardMasterBit = 0x40000;
    // The counter's pack is loaded at the start only with the option; it comes now.
    if (!(m_extraOptions & kCardMasterBit))
        if (auto* scene = dynamic_cast<EngineObject*>(GetGameFrame()))
            scene->LoadResourcePack(
                (plat::ProgramDir() + CQsjpGameFrame::kPacks[CQsjpGameFrame::kCardMasterPack])
                    .c_str());
    m_extraOptions |= kCardMasterBit;
    if (!view) return;
    view->CreateCardCounter();
    // The panel has only a toggle here, so it is used on a hidden counter alone; otherwise
    // repeating the command would hide it.
    if (CCardCounterPanel* counter = view->GetCardCounter(); counter && !counter->IsVisible())
        view->ToggleCardCounter();
}
