// The side panel board: its bars, their stacking, the command table, chat sending, the input
// text, the screenshot and the advice page. The notice writers are in side_panel_notices.cpp.
#include "side_panel/side_panel.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/canvas_entity.h"
#include "engine/engine_util.h"
#include "engine/object_module.h"
#include "engine/picture_record.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/rich_edit.h"
#include "engine_ui/screen_jpeg.h"
#include "engine_ui/tip_box.h"
#include "framework/chat_line.h"
#include "framework/command_codes.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_server_client.h"
#include "framework/scene_commands.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "side_panel/activity_bar.h"
#include "side_panel/advert_bar.h"
#include "side_panel/chat_box.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/input_bar.h"
#include "side_panel/match_list_bar.h"
#include "side_panel/operate_bar.h"
#include "side_panel/side_panel_commands.h"
#include "side_panel/user_list_bar.h"
#include "side_panel/user_list_block.h"

namespace {

// Builds the panel's bars, stacks them and routes commands to them. OnCreate picks the set of bars
// by match mode, and later code finds a bar by name through Bar, so a command for an absent bar
// falls through quietly. Layout collects the heights first and gives the chat box what the others
// leave. OnEvent is the entry for button clicks and scene commands; it calls a bar directly or a
// writer that adds chat text. Typed text goes through WriteOwnChat, which cuts, paces and sends
// it.
constexpr uint32_t kKeyColor = 0xff00ff;
constexpr int kTipWidth = 120;
constexpr int kWideActivityCount = 5;
constexpr int kDefaultPlayers = 4;
constexpr char kDefaultAdviceHost[] = "service.qsjp.local";

int Setting(EngineObject* from, int key) {
    // A negative setting counts as 0, so it can't shrink the height sums built from it.
    return std::max(0, from->GetIntSetting(key));
}

// Places an object by its top: engine objects are placed by their centre.
double CentreBelow(int top, int height) {
    return top + height / 2.0;
}

void Place(EntityBase* bar, double cx, double cy, int width, int height) {
    bar->SetSize(width, height);
    // The centre is cut to a whole pixel: top 0 and height 25 give 12.5, placed at 12.
    bar->MoveTo(int(cx), int(cy));
}

}  // namespace

// Cuts text to at most limit bytes without splitting a two-byte character, whose first byte is
// 0x81 to 0xFE as in GBK. With limit 3 and two such characters, the first ends at 2 and the second
// would reach 4, so 2 bytes remain. Null gives an empty string.
std::string CutChatText(const char* text, size_t limit) {
    if (!text) return {};
    // Reads no further than one byte past the limit, however long the text is.
    const size_t length = ::strnlen(text, limit + 1);
    size_t end = 0;
    while (end < length && end < limit) {
        const auto byte = uint8_t(text[end]);
        const size_t step = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
        // The second test drops a lead byte that stands alone at the end of the text, so the
        // result never ends in half a character.
        if (end + step > limit || end + step > length) break;
        end += step;
    }
    return std::string(text, end);
}

// Reads four bytes as a little-endian number: 01 02 00 00 gives 513. The offset is compared with
// the length before the subtraction, which is unsigned and would wrap otherwise. In a record of 10
// bytes offset 6 is the last that works; 7 returns false and leaves value untouched.
bool SideRecord::Word(size_t offset, int32_t& value) const {
    if (!data || offset > length || length - offset < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data[offset + size_t(i)];
    value = int32_t(v);
    return true;
}

int32_t SideRecord::WordOr0(size_t offset) const {
    // Word leaves this 0 in place when the record is too short, and that is the whole fallback.
    int32_t value = 0;
    Word(offset, value);
    return value;
}

// Takes the text up to the first zero byte, the end of the field or the end of the record,
// whichever comes first. Size 0 means no field limit. With length 20, offset 16 and size 8, only
// the 4 bytes present are searched.
std::string SideRecord::Text(size_t offset, size_t size) const {
    if (!data || offset >= length) return {};
    size_t end = length;
    // Comparing with the bytes left, not adding first, keeps a huge size from overflowing offset +
    // size.
    if (size && size < length - offset) end = offset + size;
    const auto* start = reinterpret_cast<const char*>(data + offset);
    const auto* stop = static_cast<const char*>(std::memchr(start, 0, end - offset));
    return std::string(start, stop ? size_t(stop - start) : end - offset);
}

// ---- Creation ----

int CSidePanel::OnCreate() {
    CGameApp* app = GetGameApp();
    // Without an application object the panel is built as for an ordinary room.
    if (app && app->IsMatchMode()) {
        CreateMatchListBar();
    } else {
        m_systemBar = CreateCanvas(100, 100, kKeyColor);
        CreateAdvertBar();
        CreateUserListBar();
    }
    CreateActivityBar();
    CreateChatBox();
    CreateInputBar();
    return 1;
}

void CSidePanel::AddBar(EntityBase* bar) {
    AddObject(bar);
}

EntityBase* CSidePanel::Bar(const char* name) {
    // Null when no such bar exists; callers test for it, or let a dynamic_cast carry the null
    // through.
    return FindObject(name);
}

void CSidePanel::CreateAdvertBar() {
    AddBar(new CAdvertBar);
}

void CSidePanel::CreateOperateBar() {
    AddBar(new COperateBar);
}

void CSidePanel::CreateMatchListBar() {
    AddBar(new CMatchListBar);
}

void CSidePanel::CreateUserListBar() {
    auto* bar = new CUserListBar;
    AddBar(bar);
    AddUserListColumns(bar);
}

std::vector<UserListColumn> CSidePanel::SilverRoomColumns() {
    return {{ULC_SILVER, 60, "银子"},
            {ULC_SCORE, 60, "积分"},
            {ULC_WEALTH, 80, "财富等级"},
            {ULC_LEVEL, 80, "级别"}};
}

void CSidePanel::AddUserListColumns(EntityBase* entity) {
    // The bar arrives as a plain entity; any other class is left without columns.
    auto* bar = dynamic_cast<CUserListBar*>(entity);
    if (!bar) return;
    CGameApp* app = GetGameApp();
    std::vector<UserListColumn> columns = {{ULC_NAME, 138, "用户名"}};
    // The name column comes first and the watched player last in every room; this middle part
    // differs. A silver room leads with silver and adds the wealth column, other rooms lead with
    // score and put silver at the end.
    const std::vector<UserListColumn> middle =
        app && app->IsSilverRoom()
            ? SilverRoomColumns()
            : std::vector<UserListColumn>{
                  {ULC_SCORE, 60, "积分"}, {ULC_LEVEL, 80, "级别"}, {ULC_SILVER, 60, "银子"}};
    columns.insert(columns.end(), middle.begin(), middle.end());
    columns.push_back({ULC_WATCHED, 80, "旁观对象"});
    for (const UserListColumn& column : columns)
        bar->AddColumn(column.kind, column.width, column.title, 0, 0, 0);
    // Create comes after the loop, when the bar has been told all its columns.
    bar->Create();
}

void CSidePanel::CreateActivityBar() {
    CGameApp* app = GetGameApp();
    // With no active items there is no bar at all, and GetActivityBarHeight then reports 0,
    // leaving the room to the chat box.
    if (!app || app->GetActiveItems().empty()) return;
    AddBar(new CActivityBar);
}

void CSidePanel::CreateChatBox() {
    AddBar(new CChatBox);
}

// Makes one picture button with its tip and gives it to the input bar. The click record carries
// this panel's id, so a press comes back to OnEvent under the given code. It returns the tip, not
// the button, because CreateInputBar passes the safe box button's tip on to the input bar.
EntityBase* CSidePanel::AddSideButton(const char* picture, int32_t code, const char* name,
                                      const char* tip) {
    auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"));
    PictureView view;
    GetRes(&view, picture, 0);
    auto* button = new PictureButton;
    AddObject(button);
    EventRecord click;
    MakeEventRecord(&click, GetId(), code, 0, 0);
    button->Create(&view, &click, 0, 0);
    if (name) button->SetName(name);
    button->Show();
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    auto* tipBox = new TipBox;
    AddObject(tipBox);
    tipBox->AttachTo(button, tip, kTipWidth);
    // Both objects already belong to the panel, so without an input bar the button still exists
    // but no bar is told of it.
    if (input) input->AddButton(button);
    return tipBox;
}

void CSidePanel::CreateInputBar() {
    // The bar must be added before the buttons, since AddSideButton looks it up by name to hand
    // each one over.
    AddBar(new CInputBar);
    AddSideButton("btnFace", EVT_SIDE_FACE, "系统栏表情按钮", " 表情 ");
    AddSideButton("kq清屏按钮", EVT_SIDE_CLEAR_CHAT, nullptr, "清除聊天");
    AddSideButton("kq截屏按钮", EVT_SIDE_SCREENSHOT, nullptr, " 截图 ");
    AddSideButton("kq投诉按钮", EVT_SIDE_ADVICE, nullptr, " 投诉 ");
    CGameApp* app = GetGameApp();
    // The safe box button and its amount menu exist only where the game has a safe box.
    if (app && app->HasSafeBox()) {
        EntityBase* tip =
            AddSideButton("kq保险箱按钮", EVT_SIDE_SAFEBOX, "系统栏划银按钮", " 保险箱 ");
        CreateQuickSilverMenu();
        if (auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"))) input->SetQuickSilverTip(tip);
    }
    GetQuickPhrases();
}

void CSidePanel::GetQuickPhrases() {
    auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"));
    if (!input) return;
    static const char* const kPhrases[] = {
        "快点吧，我等到花儿也谢了!",  "我是菜鸟，大侠手下留情!",
        "小意思，这些赏你的。",       "晕，打错牌啦!",
        "不要走，再战三百回合!",      "555~~~你们都欺负我!",
        "这牌打的也太给力了吧!",      "神马都是浮云，打好牌才是关键。",
        "真不好意思，我要离开一会。", "下次再玩，我要走了。",
    };
    for (const char* phrase : kPhrases) input->AddQuickPhrase(phrase);
}

void CSidePanel::CreateQuickSilverMenu() {
    auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"));
    if (!input) return;
    // The amounts are loaded first, so the menu is created with them at hand.
    input->LoadQuickAmounts();
    input->CreateQuickSilverMenu(100, 20);
}

void CSidePanel::ShowQuickSilverMenu() {
    auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"));
    if (!input) return;
    input->ShowQuickSilverMenu(1);
    // The amounts are loaded again at every opening and then redrawn, so a change made since the
    // menu was created shows up.
    input->LoadQuickAmounts();
    input->RefreshQuickAmounts();
}

// ---- Heights and layout ----

int CSidePanel::GetAdvertBarHeight() {
    CGameApp* app = GetGameApp();
    // The row count never falls below four, even with no application. With head 30, title 20,
    // scroll bar 16 and rows of 18, two players give 30 + 20 + 16 + 72 + 1 = 139.
    const int players = std::max(app ? app->GetPlayerCount() : 0, kDefaultPlayers);
    return Setting(this, CFG_APP_BAR_HEAD_HEIGHT) + Setting(this, CFG_APP_BAR_TITLE_HEIGHT) +
           Setting(this, CFG_APP_HSCROLL_HEIGHT) + Setting(this, CFG_APP_ROW_HEIGHT) * players + 1;
}

namespace {
int PictureHeight(EngineObject* from, const char* name) {
    PictureView view;
    from->GetRes(&view, name, 0);
    // A picture that can't be found counts as height 0, so its bar takes no room from the stack.
    return view.record ? view.height : 0;
}
}  // namespace

int CSidePanel::GetOperateBarHeight() {
    // Tests for the bar itself, not just its picture: the picture may exist while the bar was not
    // created.
    if (!Bar("OpereateBar")) return 0;
    return PictureHeight(this, "SystemOperateBar");
}

int CSidePanel::GetMatchListBarHeight() {
    return PictureHeight(this, "SystemMatchListBar");
}

int CSidePanel::GetUserListBlockHeight() {
    return PictureHeight(this, "UserListBlock");
}

int CSidePanel::GetInputBarHeight() {
    return PictureHeight(this, "SystemInputBar");
}

bool CSidePanel::IsWindowMaximised() {
    CGameFrame* scene = GetMainScene();
    return scene && scene->IsMaximized();
}

int CSidePanel::GetUserListBarHeight() {
    CGameApp* app = GetGameApp();
    // Three rows is the normal size; hidden seats reduce it to two and win over a maximised
    // window, which shows one row more than there are players. With a frame of 24, a scroll bar of
    // 16 and rows of 20, three rows make 100, and a maximised window with four players makes 140.
    int rows = 3;
    if (HidesSeats()) {
        rows = 2;
    } else if (IsWindowMaximised()) {
        rows = (app ? app->GetPlayerCount() : 0) + 1;
    }
    return PictureHeight(this, "SystemUserListBar") + Setting(this, CFG_APP_HSCROLL_HEIGHT) +
           rows * GetUserListBlockHeight();
}

int CSidePanel::GetActivityBarHeight() {
    if (!Bar("ActivityBar")) return 0;
    if (!IsWindowMaximised()) return 100;
    CGameApp* app = GetGameApp();
    const size_t count = app ? app->GetActiveItems().size() : 0;
    // In a maximised window up to five items fit the low form; the sixth switches to 102.
    return count <= size_t(kWideActivityCount) ? 52 : 102;
}

// The chat box gets what the other bars leave. In a panel 800 high with an advert bar of 139, a
// user list of 100, an input bar of 40 and no other bars, that is 800 - 139 - 100 - 40 - 2 = 519.
// In a small panel the result can be zero or negative, and PlaceOrHide then hides the box.
int CSidePanel::GetChatBoxHeight() {
    plat::RECT r{};
    GetRect(&r);
    const int height = r.bottom - r.top;
    CGameApp* app = GetGameApp();
    if (app && app->IsMatchMode())
        return height - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight() -
               GetActivityBarHeight();
    return height - GetAdvertBarHeight() - GetOperateBarHeight() - GetUserListBarHeight() -
           GetInputBarHeight() - GetActivityBarHeight() - 2;
}

namespace {
// The bars' own layout steps, each class its own.
void LayoutBar(EntityBase* bar) {
    // Layout is called through the concrete class, so a new kind of bar needs its own line here or
    // it is sized but not laid out.
    if (auto* b = dynamic_cast<COperateBar*>(bar)) b->Layout();
    if (auto* b = dynamic_cast<CAdvertBar*>(bar)) b->Layout();
    if (auto* b = dynamic_cast<CMatchListBar*>(bar)) b->Layout();
    if (auto* b = dynamic_cast<CUserListBar*>(bar)) b->Layout();
    if (auto* b = dynamic_cast<CActivityBar*>(bar)) b->Layout();
    if (auto* b = dynamic_cast<CChatBox*>(bar)) b->Layout();
    if (auto* b = dynamic_cast<CInputBar*>(bar)) b->Layout();
}
// A bar with some height is placed, shown and laid out; one without is hidden.
void PlaceOrHide(EntityBase* bar, double cx, double cy, int width, int height) {
    bar->SetSize(width, height);
    // The test also catches negative heights. Returning here skips the bar's own layout, which
    // would have no area to work with.
    if (height < 1) {
        bar->Hide();
        bar->Invalidate();
        return;
    }
    bar->MoveTo(int(cx), int(cy));
    bar->Show();
    bar->Invalidate();
    LayoutBar(bar);
}
}  // namespace

void CSidePanel::Layout() {
    plat::RECT r{};
    GetRect(&r);
    // The rectangle's origin is kept in every position below, as the panel need not start at 0.
    const int left = r.left, top = r.top, width = r.right - r.left, height = r.bottom - r.top;
    // Both halves are integer divisions: width 201 gives 100 for cx and 101 for cxActivity, while
    // an even width gives the same value for both.
    const double cx = left + width / 2, cxActivity = left + (width + 1) / 2;
    const int hop = GetOperateBarHeight(), had = GetAdvertBarHeight();
    const int hml = GetMatchListBarHeight(), hul = GetUserListBarHeight();
    const int hac = GetActivityBarHeight(), hch = GetChatBoxHeight();
    const int hin = GetInputBarHeight();

    if (EntityBase* bar = Bar("OpereateBar")) {
        Place(bar, cx, CentreBelow(top, hop), width, hop);
        bar->Invalidate();
        LayoutBar(bar);
    }
    if (EntityBase* bar = Bar("AdvertBar")) {
        Place(bar, cx, CentreBelow(top, had), width - 2, had);
        bar->Invalidate();
        LayoutBar(bar);
    }
    if (EntityBase* bar = Bar("MatchListBar")) {
        Place(bar, cx, CentreBelow(top + hop, hml), width, hml);
        bar->Show();
        bar->Invalidate();
        LayoutBar(bar);
    }
    if (EntityBase* bar = Bar("UserListBar")) {
        Place(bar, cx, CentreBelow(top + hop + had, hul), width - 2, hul);
        bar->Show();
        bar->Invalidate();
        LayoutBar(bar);
        // The system bar is the backdrop of the advert bar and the user list, so its height is the
        // sum of theirs plus 2, and it is redrawn whenever the list is placed.
        if (m_systemBar) {
            const int hs = hul + had + 2;
            // The old picture is wiped before the size changes, since the three parts are drawn
            // anew for the new width.
            m_systemBar->Clear();
            m_systemBar->SetSize(width, hs);
            m_systemBar->SetCanvasSize(width, hs);
            PictureView ends[3];
            // Frames 0 and 2 are the left and right ends at their own widths, and frame 1 is
            // stretched between them. With width 300 and ends of 20 and 30, the middle gets 250;
            // in a panel narrower than both ends it gets 0 instead of a negative width.
            for (int frame = 0; frame < 3; ++frame) GetRes(&ends[frame], "bit_SystemBar", frame);
            const int leftWidth = ends[0].record ? ends[0].width : 0;
            const int rightWidth = ends[2].record ? ends[2].width : 0;
            if (ends[0].record) m_systemBar->DrawPicture(&ends[0], 0, 0, leftWidth, hs, 0, 1);
            if (ends[1].record)
                m_systemBar->DrawPicture(&ends[1], leftWidth, 0,
                                         std::max(0, width - leftWidth - rightWidth), hs, 0, 1);
            if (ends[2].record)
                m_systemBar->DrawPicture(&ends[2], width - rightWidth, 0, rightWidth, hs, 0, 1);
            m_systemBar->SetZ(GetZ());
            m_systemBar->MoveTo(int(cx), int(CentreBelow(top + hop, hs)));
            m_systemBar->Show();
            m_systemBar->Invalidate();
        }
    }
    if (EntityBase* bar = Bar("ActivityBar"))
        PlaceOrHide(bar, cxActivity, CentreBelow(top + hop + had + hul + 1, hac), width, hac);
    // Placed from the bottom up, so the box ends where the input bar begins. With the bottom at
    // 800, an input bar of 40 and a height of 519, the centre is 500.5 and the box spans 241 to
    // 760 before the centre is cut to a whole pixel.
    if (EntityBase* bar = Bar("ChatBox"))
        PlaceOrHide(bar, cxActivity, top + height - hch / 2.0 - hin, width, hch);
    if (EntityBase* bar = Bar("InputBar")) {
        Place(bar, cx, r.bottom - hin / 2.0, width + 1, hin);
        bar->Invalidate();
        LayoutBar(bar);
    }
}

// Refills the bars with current data and moves none of them; positions are Layout's work. Bars
// that this mode lacks are passed over.
void CSidePanel::UpdateLayout() {
    if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar"))) bar->DrawCharacter();
    if (auto* bar = dynamic_cast<CUserListBar*>(Bar("UserListBar"))) bar->Reload();
    if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar"))) bar->DrawTitle();
    if (auto* bar = dynamic_cast<CAdvertBar*>(Bar("AdvertBar"))) bar->DrawScoreHistory();
    // Without a chat box neither the welcome text is written nor the notify download started.
    if (!Bar("ChatBox")) return;
    WriteWelcome();
    CGameApp* app = GetGameApp();
    if (app && app->GetMainFrame()) app->GetMainFrame()->StartNotifyDownload();
}

// ---- Commands ----

int CSidePanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    // param1 means something different for each command: a number, a text, a player or a block of
    // bytes. The readings below are only casts, and a case may use just the one that fits its
    // code.
    const intptr_t p1 = event->param1, p2 = event->param2;
    const auto* text = reinterpret_cast<const char*>(p1);
    // The length comes from param2. A null pointer or a negative length gives length 0, so the
    // record's readers return their empty results.
    const SideRecord body{reinterpret_cast<const uint8_t*>(p1),
                          p1 ? size_t(std::max<intptr_t>(p2, 0)) : 0};
    auto* player = reinterpret_cast<PlayerRecord*>(p1);
    // Records the scene passes on without a length: their whole fixed size.
    const auto whole = [p1](size_t size) {
        return SideRecord{reinterpret_cast<const uint8_t*>(p1), p1 ? size : 0};
    };
    switch (event->code) {
        case EVT_SIDE_CLEAR_CHAT:
            ClearChat();
            break;
        case EVT_SIDE_FACE:
            ToggleFacePicker();
            break;
        case EVT_SIDE_SCREENSHOT:
            SaveScreenshot();
            break;
        case EVT_SIDE_ADVICE:
            OpenAdvicePage();
            break;
        case EVT_SIDE_SAFEBOX:
            ShowQuickSilverMenu();
            break;
        case EVT_SIDE_PLAYER_DETAIL: {
            CGameApp* app = GetGameApp();
            if (CGameServerClient* client = app ? app->GetGameClient() : nullptr) {
                // The reply text is dropped; the click has no further use for it here.
                std::string result;
                client->RequestPlayerDetail(result, int32_t(p1));
            }
            break;
        }
        case CMD_PLAYER_ENTER:
            WritePlayerEnter(player);
            break;
        case CMD_LOOKON_ENTER:
            WriteLookonEnter(player);
            break;
        case CMD_PLAYER_LEAVE:
            WritePlayerLeave(player);
            break;
        case CMD_LOOKON_LEAVE:
            WriteLookonLeave(player);
            break;
        case CMD_RANDOM_SEATED:
            WriteRandomSeated();
            break;
        case CMD_USERLIST_REFRESH:
            if (auto* bar = dynamic_cast<CUserListBar*>(Bar("UserListBar"))) bar->Reload();
            break;
        case CMD_TABLE_CHANGED:
            WriteTableChanged();
            break;
        case CMD_SAFEBOX_NOTICE:
            // A positive param2 is taken as the real length; otherwise the record is read at its
            // fixed size.
            WriteSafeBoxNotice(p2 > 0 ? body : whole(kSafeBoxTransferSize));
            break;
        case CMD_MATCH_LIST_UPDATE:
            if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar"))) bar->RebuildRows();
            break;
        case CMD_MATCH_BEGIN:
            if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar"))) bar->StartClock();
            break;
        case CMD_MATCH_STATUS_26:
            if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar"))) bar->StopClock();
            break;
        case CMD_MATCH_STATUS_28:
            if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar")))
                bar->ShowSignUpCount(int(p1));
            break;
        case CMD_MATCH_WAITING:
            OnMatchWaiting();
            break;
        case CMD_CHAT_APPEND:
            if (auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox")); box && text)
                box->AppendChatText(text);
            break;
        case CMD_CHAT_TEXT:
            WriteChatLine(body);
            break;
        case CMD_PANEL_NOTIFY:
            WritePanelNotify(body);
            break;
        case CMD_NOTICE_TEXT: {
            // The text block belongs to the panel from here on and is freed on leaving the case,
            // even when there is no advert bar to take the address. Senders must allocate it with
            // new[].
            std::unique_ptr<char[]> owned(reinterpret_cast<char*>(p1));
            if (auto* bar = dynamic_cast<CAdvertBar*>(Bar("AdvertBar")); bar && owned)
                bar->Navigate(std::string(owned.get()));
            break;
        }
        case CMD_AMULET_NOTICE:
            WriteAmuletNotice(body);
            break;
        case CMD_STATUS_62:
            OnStatus62(p1);
            break;
        case CMD_LOTTERY_STATE:
            WriteLotteryState(body);
            break;
        case CMD_LOTTERY_STATE_2:
            WriteLotteryState2(body);
            break;
        case CMD_LOTTERY_DRAW:
            WriteLotteryDraw(body);
            break;
        case CMD_LOTTERY_BROADCAST:
            WriteLotteryBroadcast(body);
            break;
        case CMD_SERVER_TEXT:
            WriteServerText(body);
            break;
        case CMD_TASK_REWARD_FAILED:
            WriteTaskRewardFailed(body);
            break;
        case CMD_NOTIFY_TEXT_READY:
            ShowNotifyText(text);
            break;
        case CMD_PUT_INPUT_TEXT:
            PutInputText(text, p2, 0);
            break;
        case CMD_PUT_INPUT_TEXT_FORCED:
            PutInputText(text, p2, 1);
            break;
        case CMD_SEND_INPUT:
            if (auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"))) input->SubmitInput();
            break;
        case CMD_SEND_CHAT_TEXT: {
            // Owned as well, so the sender must give a new[] block and not touch it afterwards. A
            // null block is harmless: CutChatText makes it empty and WriteOwnChat returns.
            std::unique_ptr<char[]> owned(reinterpret_cast<char*>(p1));
            WriteOwnChat(owned.get());
            break;
        }
        case CMD_QUICK_PHRASE_MENU:
            if (auto* input = dynamic_cast<CInputBar*>(Bar("InputBar")))
                input->ToggleQuickPhraseMenu();
            break;
        case CMD_QUICK_PHRASE_CHOSEN:
            // Unlike the command above, the phrase is not freed here. param2 may carry the menu it
            // was picked from, which is hidden whether or not the text was sent.
            WriteOwnChat(text);
            if (auto* menu = reinterpret_cast<EntityBase*>(p2)) {
                menu->Hide();
                menu->Invalidate();
            }
            break;
        case CMD_CHATBOX_REFRESH:
            if (auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox"))) box->ClearChat();
            break;
        case CMD_CHARGE_RESULT:
            // The same choice as for the safe box notice: the given length if there is one, else a
            // fixed 44 bytes.
            WriteChargeResult(p2 > 0 ? body : whole(44));
            break;
        default:
            break;
    }
    // Every command returns 1, including null events and codes with no case here, so the result
    // doesn't tell whether a bar acted.
    return 1;
}

void CSidePanel::ResumeMatchClock() {
    if (auto* bar = dynamic_cast<CMatchListBar*>(Bar("MatchListBar"))) bar->ResumeClock();
}

void CSidePanel::ClearChat() {
    auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox"));
    // Empties just the text view, while CMD_CHATBOX_REFRESH calls the chat box's own ClearChat.
    if (box && box->GetTextView()) box->GetTextView()->Clear();
}

void CSidePanel::ToggleFacePicker() {
    if (auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox"))) box->ToggleFacePicker();
}

void CSidePanel::ShowNotifyText(const char* text) {
    if (auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox")); box && text) box->ShowNotifyText(text);
}

void CSidePanel::AppendChat(const std::string& text) {
    if (auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox"))) box->AppendChatText(text.c_str());
}

void CSidePanel::AppendToView(const std::string& text) {
    auto* box = dynamic_cast<CChatBox*>(Bar("ChatBox"));
    // Writes straight to the text view and so skips whatever AppendChatText does in the chat box;
    // AppendChat is the way through the box.
    if (box && box->GetTextView()) box->GetTextView()->AppendText(text.c_str());
}

// ---- Chat sending and the input ----

bool CSidePanel::SendChat(const std::string& text) {
    CGameApp* app = GetGameApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return false;
    std::string result;
    // Only a result of 1 counts as sent; a missing client has already returned false.
    return client->SendChatText(result, text) == 1;
}

// Sends one line of the player's own chat. The order matters: empty text and text sent too soon
// return before the input is cleared, so the player keeps what he typed. After that the line is
// tried as a command, and only then sent.
void CSidePanel::WriteOwnChat(const char* text) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const int32_t self = app->GetUserID();
    // Members have a limit of their own, and the cut keeps two-byte characters whole.
    const std::string cut =
        CutChatText(text, app->IsMemberUser(self) ? kMemberChatLimit : kChatLimit);
    if (cut.empty()) return;
    // Privileged users and offline play skip the pacing and leave m_lastSend alone.
    if (!app->IsPrivilegedUser(self) && !app->IsOfflineMode()) {
        const uint32_t now = plat::GetTickCount();
        // Zero means nothing has been sent yet. The unsigned difference stays right when the tick
        // counter wraps: from 0xFFFFFF00 to 0x100 it is 512. A refused line doesn't move
        // m_lastSend, so repeated tries don't lengthen the wait.
        if (m_lastSend != 0 && uint32_t(now - m_lastSend) < kChatInterval) return;
        m_lastSend = now;
    }
    if (auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"))) input->ClearInput();
    // A line taken as a command is not sent as chat, though it has cleared the input and counts
    // for the pacing.
    if (app->OnChatCommand(cut)) return;
    SendChat(cut);
    // The line is written locally only in offline play; online this method adds nothing to the
    // chat view.
    if (!app->IsOfflineMode()) return;
    const int color1 = GetIntSetting(CFG_APP_TEXT_COLOR_1);
    const std::string prefix = app->IsMemberUser(self) ? "<m=kq蓝钻>" : " ";
    const std::string style =
        app->IsPrivilegedUser(self) ? "<c=255,e=b,s=240>" : FormatText("<c=%d>", color1);
    AppendChat(
        FormatChatLine("%s<c=%d>我说: %s%s<><>\r\n", Markup{prefix}, color1, Markup{style}, cut));
}

void CSidePanel::PutInputText(const char* text, intptr_t /*value*/, int force) {
    if (!text) return;
    auto* input = dynamic_cast<CInputBar*>(Bar("InputBar"));
    // Forced text goes to the input and nowhere else, so it is dropped when there is no input bar.
    if (force) {
        if (input) input->AppendInput(text);
        return;
    }
    // A run count other than 0 means the edit already holds something, so the text joins it and
    // waits for the player to send it.
    if (input && input->GetInputBox() && input->GetInputBox()->GetRunCount() != 0) {
        input->AppendInput(text);
        return;
    }
    // With nothing in the edit the text is sent at once, under the same limit and pacing as typed
    // chat.
    if (Bar("ChatBox")) WriteOwnChat(text);
}

// ---- Screenshot and advice page ----

std::string CSidePanel::ScreenshotStem(const std::string& gameCode, int userId, int year,
                                       int monthDay, int time) {
    return FormatText("%s_%d_%d%d_%d", gameCode.c_str(), userId, year, monthDay, time);
}

void CSidePanel::SaveScreenshot() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    // Month and day are packed into one number and so is the time: month 3, day 5 gives 305, and
    // 9:05:07 gives 90507. Leading zeros are not kept. The name is exact to the second, so two
    // shots within one second share a file name.
    const std::string stem =
        ScreenshotStem(app->GetGameCode(), app->GetUserID(), now.wYear, now.wMonth * 100 + now.wDay,
                       now.wHour * 10000 + now.wMinute * 100 + now.wSecond);
    const std::string folder = app->GetAppDir() + "temp\\";
    // The folder is made before saving, as the picture is written straight into it.
    MakeDirectoryTree(folder, 1);
    // A failed save ends quietly; the chat names the folder only when the file was written.
    if (!SaveScreenJpeg((folder + stem + ".jpg").c_str(), 75)) return;
    AppendChat(
        FormatText(" <z=kq系统通知><c=255> 游戏截图已保存到<url_text=%s,临时目录><c=255>\r\n",
                   folder.c_str()));
}

std::string CSidePanel::GetAdviceUrl() const {
    CGameApp* app = GetGameApp();
    if (!app) return {};
    // The ini file can replace the host; the built-in one serves when the entry is missing.
    const std::string host = plat::GetPrivateProfileString(
        "ADVERT", "AdviceHost", kDefaultAdviceHost, app->GetGameIniPath());
    return FormatText("http://%s/advice.aspx?gameid=%d", host.c_str(), app->GetGameID());
}

void CSidePanel::OpenAdvicePage() {
    // The page is opened through the hall, not by this program, and without an application nothing
    // happens.
    if (CGameApp* app = GetGameApp()) app->AskHallOpenUrl(GetAdviceUrl(), 1);
}
