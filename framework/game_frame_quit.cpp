// The frame scene's quit rules: the in-game check, the waiting line after a force-quit request,
// the force-quit prompt, the refusal and confirmation boxes, the leave request, another
// player's force-quit request and the match-mode quit board.
#include <algorithm>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine_ui/dialog_frame.h"
#include "engine_ui/picture_button.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/scene_commands.h"
#include "framework/scene_makers.h"
#include "platform/clock.h"
#include "platform/record_io.h"

namespace {

// Decides whether a player may leave while a game runs, and carries the answer through to the
// close. A quit click passes HoldQuitForRunningGame, which either lets it go on to LeaveTable or
// keeps it and shows a waiting line, a prompt or a box. Answers from the boxes come back as event
// records addressed to this scene and are carried out in OnQuitCommand. The force-quit tick in the
// game state holder joins the two halves: SendExitRequest sets it and the next quit check reads
// it. m_quitPrompt and m_sureQuitBoard are kept between calls, so a repeated click does not stack
// a second box on a visible one.
constexpr uint32_t kForceQuitWaitMs = 30000;
constexpr uint32_t kWaitLineColor = 2906200;
constexpr double kPromptZ = 90000.0;
// Counted in bytes: at two bytes for a Chinese character, 60 bytes hold the 30 characters the
// prompt text promises, so the two must change together.
constexpr int kReasonMaxBytes = 60;
constexpr int kReasonLines = 3;
constexpr int kBoxSeconds = 5;
constexpr int kExitAnswerSeconds = 30;
// The notification of another player's request: his id, then his reason in a 64-byte field.
constexpr size_t kExitReasonAt = 20;
constexpr size_t kExitReasonSize = 64;
// param1 of the close command from the match quit board's OK.
constexpr intptr_t kQuitConfirmed = 1;

constexpr const char* kNoEscapeText =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";

}  // namespace

void CGameFrame::OnQuitClicked() {
    if (GetGameApp() && !HoldQuitForRunningGame()) LeaveTable();
}

// Returns true when the quit is held, and then the player has already been shown why; callers just
// stop. The tests run from the most specific to the most general, so the plain confirmation box is
// reached only when no request is pending, none can be made and the room allows escape.
bool CGameFrame::HoldQuitForRunningGame() {
    CGameApp* app = GetGameApp();
    if (!app) return false;
    CGameServerClient* client = app->GetGameClient();
    std::string text;
    // A check that got no answer (-1) holds the quit as a running game does.
    if (app->IsLookOn() || !client || client->CheckInGame(text) == 0) return false;
    CGameStateHolder* holder = app->GetGameStateHolder();
    const uint32_t stamp = holder ? holder->GetForceQuitTick() : 0;
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps past zero. A
    // stamp of 0 means that no request was made, which is why it is tested apart from the elapsed
    // time.
    const uint32_t elapsed = plat::GetTickCount() - stamp;
    if (app->IsPlaying() && stamp != 0 && elapsed < kForceQuitWaitMs) {
        // With 12500 ms elapsed the line shows 30 - 12 = 18 seconds, and at 29999 ms it shows 1,
        // so it does not reach 0 while the quit is held. The literal 30 has to match
        // kForceQuitWaitMs.
        app->ShowChatLine(FormatText(" <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n",
                                     int(kWaitLineColor), int(30 - elapsed / 1000)));
        return true;
    }
    if (app->CanRequestForceQuit()) {
        ShowForceQuitPrompt();
        return true;
    }
    if (app->IsNoEscapeRoom()) {
        app->ShowMessageBox(kNoEscapeText, nullptr, nullptr, kBoxSeconds, 49, "pnf打牌");
        return true;
    }
    // The record names this scene by its id, so a confirmed box arrives in OnQuitCommand as
    // CMD_LEAVE_TABLE and goes straight to LeaveTable, without passing this check again on the
    // way.
    EventRecord leave;
    MakeEventRecord(&leave, GetId(), CMD_LEAVE_TABLE, 0, 0);
    app->ShowMessageBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", &leave,
                        nullptr, kBoxSeconds, 53, "pnf疑问");
    return true;
}

void CGameFrame::LeaveTable() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    std::string text;
    CGameServerClient* client = app->GetGameClient();
    // The leave is refused only when the call returns nonzero and also gives a text to show. A
    // nonzero result with an empty text counts as permission, and so does having no client.
    if (client && client->LeaveTable(text, app->GetUserID(), app->GetChairNo()) && !text.empty()) {
        app->ShowMessageBox(text, nullptr, nullptr, kBoxSeconds, 0, "");
        return;
    }
    app->ReportToHall(MainWindow());
    app->StopCommThread();
    // Posted rather than sent, so the click or command that led here returns before the window
    // handles the close.
    plat::PostMessage(MainWindow(), plat::WM_CLOSE, 0, 0);
}

void CGameFrame::ShowForceQuitPrompt() {
    // A prompt still on screen is left as it is, with whatever the player has typed. The pointer
    // is dereferenced here, so both ways of ending the prompt, sending and closing, must clear it.
    if (m_quitPrompt && m_quitPrompt->IsVisible()) return;
    CGameApp* app = GetGameApp();
    SceneBoxMaker* maker = GetSceneBoxMaker();
    if (!app || !maker) return;
    const char* unit = app->IsSilverRoom() ? "银两" : "积分";
    const std::string text = FormatText(
        "游戏还没结束，强退操作将扣除大量%"
        "s。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）",
        unit);
    EventRecord send, closed;
    MakeEventRecord(&send, GetId(), CMD_EXIT_REQUEST_SEND, 0, 0);
    MakeEventRecord(&closed, GetId(), CMD_EXIT_PROMPT_CLOSED, 0, 0);
    EntityBase* box =
        maker->MakeReasonBox(this, text, &send, &closed, kReasonLines, kReasonMaxBytes);
    if (!box) return;
    box->SetDraggable(true);
    box->SetZ(kPromptZ);
    if (auto* dialog = dynamic_cast<DialogFrame*>(box)) dialog->SetTitle("请求强退");
    PlaySoundEffect("SndHi", 1, nullptr);
    const plat::RECT r = MainGameRect();
    // The midpoint of the game rectangle; dividing by 2.0 keeps the half pixel, so edges 0 and 801
    // give 400.5.
    box->MoveTo((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    box->Show();
    box->Invalidate();
    m_quitPrompt = box;
}

// Counts the request and starts the 30-second wait whatever the server call returns, and even
// without a client. The reason is only read here; its buffer stays with the caller, and null is
// sent as an empty text.
void CGameFrame::SendExitRequest(const char* reason) {
    CGameApp* app = GetGameApp();
    if (app) {
        std::string text;
        if (CGameServerClient* client = app->GetGameClient())
            client->RequestExit(text, reason ? reason : "");
        if (CGameStateHolder* holder = app->GetGameStateHolder()) {
            holder->SetForceQuitCount(holder->GetForceQuitCount() + 1);
            holder->SetForceQuitTick(plat::GetTickCount());
        }
    }
    m_quitPrompt = nullptr;
}

void CGameFrame::ShowExitRequest(const uint8_t* record, size_t length) {
    CGameApp* app = GetGameApp();
    SceneBoxMaker* maker = GetSceneBoxMaker();
    // Four bytes are the least that hold the user id read next; a shorter record is dropped.
    if (!app || !maker || !record || length < 4) return;
    const int32_t userId = plat::GetLeI32(record);
    const PlayerRecord* player = app->FindPlayer(userId);
    if (!player) return;
    // The reason stays within the body and its field, ended or not.
    std::string reason;
    // A body of 50 bytes leaves 30 for the reason, one of 100 is cut to the 64 of the field, and
    // one of 20 or fewer gives an empty reason.
    if (length > kExitReasonAt)
        reason = plat::FieldText(reinterpret_cast<const char*>(record) + kExitReasonAt,
                                 std::min(length - kExitReasonAt, kExitReasonSize));
    const std::string portrait = GetCharacterPicture(player->characterId, 1);
    EventRecord agree, refuse;
    // Both answers carry the asking player's id in param1 and differ only in param2, 1 to agree
    // and 0 to refuse, which OnQuitCommand passes on to the server.
    MakeEventRecord(&agree, GetId(), CMD_EXIT_ANSWER, userId, 1);
    MakeEventRecord(&refuse, GetId(), CMD_EXIT_ANSWER, userId, 0);
    EntityBase* box = maker->MakeQuitRequestBox(this, plat::FieldText(player->name), reason,
                                                portrait, &agree, &refuse, kExitAnswerSeconds);
    if (!box) return;
    box->SetDraggable(true);
    box->SetZ(kPromptZ);
    PlaySoundEffect("SndHi", 1, nullptr);
    SlideInNoticeBox(box);
}

// The board is built on the first call and afterwards only moved and shown again. That works
// because its cancel button hides it instead of destroying it.
void CGameFrame::ShowSureQuitBox() {
    if (!m_sureQuitBoard) {
        PictureView board, sure;
        if (!GetRes(&board, "bit_systemboard", 0)->record) return;
        m_sureQuitBoard = CreateCanvas(board.width, board.height, 0xff00ff);
        if (!m_sureQuitBoard) return;
        m_sureQuitBoard->DrawPicture(&board, 0, 0, -1, -1, 0, 1);
        // Without this picture the board is still built and usable; only a missing background or a
        // failed canvas gives up.
        if (GetRes(&sure, "bit_SureQuit", 0)->record)
            m_sureQuitBoard->DrawPicture(&sure, 23, 67, -1, -1, 0, 1);
        m_sureQuitBoard->SetTopmost();
        m_sureQuitBoard->SetDraggable(true);
        EventRecord close, hide;
        MakeEventRecord(&close, GetId(), CMD_CLOSE_WINDOW, kQuitConfirmed, 0);
        MakeEventRecord(&hide, m_sureQuitBoard->GetId(), EVT_HIDE, 0, 0);
        const struct {
            const char* name;
            const EventRecord* click;
            int dx;
        } buttons[] = {{"btn_gameset_ok", &close, 145}, {"btn_gameset_cancel", &hide, 200}};
        for (const auto& b : buttons) {
            PictureView picture;
            GetRes(&picture, b.name, 0);
            auto* button = new PictureButton;
            AddObject(button);
            button->Create(&picture, b.click, PBF_ENTER_KEY, 0);
            // Offsets count from where the board stands now, so the buttons are placed and linked
            // as its children before the board is moved below.
            button->MoveTo(m_sureQuitBoard->GetLeft() + b.dx, m_sureQuitBoard->GetTop() + 163);
            button->SetZ(m_sureQuitBoard->GetZ() + 0.1);
            m_sureQuitBoard->AddChild(button, LINK_PART);
        }
    }
    const plat::RECT r = MainGameRect();
    m_sureQuitBoard->MoveTo((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    m_sureQuitBoard->Show();
    m_sureQuitBoard->Invalidate();
}

// Returns 1 for a command handled here and 0 for any other, so that the caller can tell them
// apart.
int CGameFrame::OnQuitCommand(EventRecord* event) {
    switch (event->code) {
        case CMD_EXIT_REQUEST_SEND: {
            // param1 is a buffer made with new[] whose ownership ends here: it is freed after the
            // request has gone out, and must not be used by the sender afterwards.
            auto* reason = reinterpret_cast<char*>(event->param1);
            SendExitRequest(reason);
            delete[] reason;
            return 1;
        }
        case CMD_EXIT_PROMPT_CLOSED:
            m_quitPrompt = nullptr;
            return 1;
        case CMD_EXIT_ANSWER:
            if (CGameApp* app = GetGameApp()) {
                std::string text;
                if (CGameServerClient* client = app->GetGameClient())
                    client->AnswerExitRequest(text, int32_t(event->param1), int32_t(event->param2));
            }
            return 1;
        case CMD_LEAVE_TABLE:
            LeaveTable();
            return 1;
        case CMD_CLOSE_WINDOW:
            // OK on the match quit board means leave: the close rules let this close pass.
            if (event->param1 == kQuitConfirmed)
                if (CGameApp* app = GetGameApp()) app->SetQuitConfirmed(1);
            // The confirmation is stored before the close is posted, because
            // CGameFrameWnd::OnClose takes it when that message arrives. Any other param1 closes
            // too, but under the usual rules.
            plat::PostMessage(MainWindow(), plat::WM_CLOSE, 0, 0);
            return 1;
        default:
            return 0;
    }
}
