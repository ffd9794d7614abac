// The screen session: the real server, hall and client (the client on the headless display,
// driven through its control socket) in a silver room with the safe box, played as a player
// plays: two whole games, forty chat lines, every panel a player can reach opened and closed,
// text typed into every input box. The checks read the presented frame: what a panel drew goes
// when it closes, the side panel outside the chat stays as the chat fills, typed text shows, and
// no area is one picture stretched over it. Every screen passed is written to build/screens/
// (NN-NAME.png) with one contact sheet of them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "tests/screens/frame_checks.h"
#include "tests/screens/screen_shots.h"
#include "tests/support/e2e_driver.h"
#include "tests/temp_dir.h"

namespace {

using Object = HeadlessControlClient::Object;
using SceneObject = HeadlessControlClient::SceneObject;

constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkBack = 8;
constexpr int kVkRight = 39;
constexpr int kAmountDigits = 10;  // an amount box holds no more
constexpr int kChatLines = 40;
constexpr double kRestoredAtLeast = 0.95;  // of what a panel drew, gone when it closed
constexpr int kPanelPixels = 400;          // a panel or a menu that opens changes this many
constexpr int kLeftOverPixels = 300;       // fewer left after a close: a blink, not a panel
constexpr int kTypedPixels = 60;           // typed characters change this many in their box
constexpr int kCaretPixels = 40;           // a blinking caret changes at most this many
constexpr int kListPixels = 400;           // edges of a list's text and grid
constexpr int kAdvertTabBand = 30;         // the advert bar's tabs, over its list
const char kPassword[] = "12345678";       // the safe box's protection password
constexpr int kRestX = 60, kRestY = 620;   // an empty spot of the felt

// Literals here are GBK (the program's texts); the control socket speaks UTF-8.
std::string U(const std::string& gbk) {
    return plat::GbkToUtf8(gbk);
}

// Checks that fail until a mend lands, each with the fault it waits for. A listed check still
// runs and its result is printed, but it fails nothing; once its mend is on main it comes off
// the list and fails the session again when the fault comes back.
struct KnownFault {
    const char* check;
    const char* fault;
};
const KnownFault kKnownFaults[] = {};

const KnownFault* FindKnownFault(const std::string& check) {
    for (const KnownFault& k : kKnownFaults)
        if (check == k.check) return &k;
    return nullptr;
}

class ScreenSession : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_driver = std::make_unique<E2eDriver>(m_native);
        m_shots = std::make_unique<ScreenShots>(QSJP_SCREENS_DIR);
    }
    void TearDown() override {
        if (m_shots->Count()) {
            EXPECT_TRUE(m_shots->WriteSheet("contact-sheet.png"));
        }
        std::printf("screens: %d in %s, with contact-sheet.png\n", m_shots->Count(),
                    m_shots->Folder().c_str());
        for (const std::string& line : m_knownSeen) std::printf("%s\n", line.c_str());
        m_driver.reset();
        TempDirTest::TearDown();
    }

    HeadlessControlClient& Control() { return m_driver->Control(); }

    // The frame once the screen has settled: two frames a little apart that agree, or the last
    // of a few (a clock or a caret may never rest); *earlier, when asked for, the frame before
    // it, so that what moves by itself can be told.
    Frame Settled(Frame* earlier = nullptr) {
        const Area whole{0, 0, 1 << 16, 1 << 16};
        Frame last, now;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Control().GetFrame(&last);
        for (int tries = 0; tries < 3; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            if (!Control().GetFrame(&now)) break;
            const bool same = ChangedPixels(last, now, whole) == 0;
            if (same || tries == 2) {
                if (earlier) *earlier = std::move(last);
                return now;
            }
            last = std::move(now);
        }
        if (earlier) *earlier = last;
        return last;
    }
    // The settled frame, written as the next screen.
    Frame Shot(const std::string& name) {
        Frame frame = Settled();
        EXPECT_TRUE(m_shots->Take(name, frame)) << "screen " << name << " not written";
        return frame;
    }

    // A check on the frame; one on the list of known faults is printed, not failed.
    void Check(const std::string& check, bool ok, const std::string& detail) {
        if (const KnownFault* known = FindKnownFault(check)) {
            m_knownSeen.push_back(std::string(ok ? "known fault no longer seen (take it off "
                                                   "the list): "
                                                 : "known fault still seen: ") +
                                  check + " -- " + known->fault + (ok ? "" : "; " + detail));
            return;
        }
        EXPECT_TRUE(ok) << check << ": " << detail;
    }

    Object Find(const std::string& gbkName) {
        Object o;
        EXPECT_TRUE(Control().FindObject(U(gbkName), &o)) << "no object " << U(gbkName);
        return o;
    }
    void Click(const Object& o) {
        if (o.right > o.left) Control().Click(o.CentreX(), o.CentreY());
    }
    // The visible objects of the class, in the order of their ids.
    std::vector<SceneObject> OfClass(const std::string& type) {
        std::vector<SceneObject> out;
        for (const SceneObject& o : Control().Objects())
            if (o.visible && o.type == type) out.push_back(o);
        return out;
    }
    // The visible picture buttons on an object of the class (shown or not: a panel that hid
    // itself may still be drawn); none without such an object.
    std::vector<SceneObject> ButtonsOf(const std::string& type) {
        const std::vector<SceneObject> all = Control().Objects();
        // The newest shown one, else the newest: a dialog may be made again on each opening.
        const SceneObject* panel = nullptr;
        for (const SceneObject& o : all)
            if (o.type == type && (!panel || o.visible || !panel->visible)) panel = &o;
        std::vector<SceneObject> out;
        if (!panel) return out;
        // The panel's own objects: those it is an ancestor of.
        std::map<int, int> parents;
        for (const SceneObject& o : all) parents[o.id] = o.parent;
        const auto under = [&](int id) {
            for (int hops = 0; id && hops < 16; ++hops, id = parents[id])
                if (id == panel->id) return true;
            return false;
        };
        for (const SceneObject& o : all)
            if (o.visible && o.type == "PictureButton" && under(o.parent)) out.push_back(o);
        return out;
    }
    // The first visible object of the class; id 0 when there is none.
    SceneObject First(const std::string& type) {
        const std::vector<SceneObject> all = OfClass(type);
        return all.empty() ? SceneObject{} : all.front();
    }
    // The newest visible object of the class (a menu or a dialog made on first use); id 0 when
    // there is none.
    SceneObject Newest(const std::string& type) {
        const std::vector<SceneObject> all = OfClass(type);
        return all.empty() ? SceneObject{} : all.back();
    }
    // Clicks the object found, nothing when none was (id 0).
    void Click(const SceneObject& o) {
        if (o.id) Control().Click(o.CentreX(), o.CentreY());
    }

    // Opens a panel with `open`, closes it with `close`, and checks that it drew something and
    // that what it drew went again: within the box of the panel's object when its class is
    // given (the table's own animations elsewhere do not count), else within the area given or
    // the whole frame. The screens are NAME-open and NAME-closed.
    void OpenAndClose(const std::string& name, const std::function<void()>& open,
                      const std::function<void()>& close, const char* panel = nullptr,
                      Area within = {}) {
        Rest();
        Frame stillBefore;
        const Frame before = Settled(&stillBefore);
        open();
        // A slow build may show it late; one not shown at all is asked for once more.
        if (panel) {
            const bool shown = WaitFor(panel).id != 0;
            Check(name + " opens at the first try", shown, std::string("no ") + panel + " shown");
            if (!shown) {
                open();
                WaitFor(panel);
            }
        }
        const Frame opened = Shot(name + "-open");
        Area area = within.Empty() ? Area{0, 0, opened.width, opened.height} : within;
        if (const SceneObject o = panel ? Newest(panel) : SceneObject{}; o.id) {
            const Area box = Clip(opened, {o.left - 2, o.top - 2, o.right + 2, o.bottom + 2});
            if (!box.Empty()) area = box;
        }
        const int drawn = ChangedPixels(before, opened, area);
        Check(name + " opens", drawn >= kPanelPixels,
              std::to_string(drawn) + " pixels changed in " + area.Text());
        close();
        Rest();
        const Frame after = Shot(name + "-closed");
        const double restored = RestoredShare(before, stillBefore, opened, after, area);
        const int left = int((1 - restored) * drawn);
        Check(name + " closed", restored >= kRestoredAtLeast || left <= kLeftOverPixels,
              std::to_string(int(restored * 100)) + "% of what it drew in " + area.Text() +
                  " went; in " + ChangedBox(before, after, area).Text() +
                  " the screen is not as before");
    }

    // The pointer to an empty spot of the felt, where it lights nothing up.
    void Rest() { Control().Move(kRestX, kRestY); }
    // Waits up to 2 s for a visible object of the class (a dialog that waits for the server).
    SceneObject WaitFor(const std::string& type) {
        for (int tries = 0; tries < 20; ++tries) {
            if (const SceneObject o = First(type); o.id) return o;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // Types into the box under the point, and checks the box shows the text.
    void TypeInto(const std::string& name, Area box, const std::string& utf8) {
        Control().Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        const Frame before = Settled();
        Control().Type(utf8);
        const Frame typed = Shot(name + "-typed");
        const int changed = ChangedPixels(before, typed, box);
        Check("typed text appears in " + name, changed >= kTypedPixels,
              std::to_string(changed) + " pixels changed in " + box.Text());
    }

    // The side panel's bars: the advert bar, the user list, the input bar; the chat's box.
    Area Bar(const char* name) { return AreaOf(Find(name)); }

    // The advert bar, which has no page in the session (the headless display shows none),
    // shows its own list under its tabs.
    void AdvertBarShowsItsList(const std::string& when) {
        const Frame frame = Settled();
        Area bar = Bar("AdvertBar");
        bar.top += kAdvertTabBand;
        const int drawn = EdgePixels(frame, bar);
        Check("the advert bar shows its list " + when, drawn >= kListPixels,
              std::to_string(drawn) + " edge pixels in " + bar.Text());
    }

    // The quick-voice phrases as drawn: each within the bubble, none over another, none cut at
    // its right edge, and a blank row between one phrase's text and the next one's.
    void QuickVoicePhrasesLieApart() {
        const Frame frame = Settled();
        const Area bubble = AreaOf(Newest("CQuickPhraseBox"));
        std::vector<SceneObject> items = OfClass("CQuickPhraseItem");
        std::sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.top < b.top; });
        ASSERT_FALSE(items.empty()) << "no phrases shown";
        const uint32_t paper = MainColour(frame, AreaOf(items.front()));
        std::string outside, overlapping, cut, together;
        Area last{}, lastInk{};
        for (const SceneObject& item : items) {
            const Area box = AreaOf(item), ink = InkBox(frame, box, paper);
            if (box.left < bubble.left || box.right > bubble.right || box.top < bubble.top ||
                box.bottom > bubble.bottom)
                outside += " " + box.Text();
            if (!last.Empty() && box.top < last.bottom) overlapping += " " + box.Text();
            if (ink.right >= box.right - 1) cut += " " + ink.Text() + " in " + box.Text();
            if (!lastInk.Empty() && !ink.Empty() && ink.top <= lastInk.bottom)
                together += " " + lastInk.Text() + "/" + ink.Text();
            last = box;
            if (!ink.Empty()) lastInk = ink;
        }
        Check("quick-voice phrases lie inside the bubble", outside.empty(),
              "outside " + bubble.Text() + ":" + outside);
        Check("quick-voice phrases do not overlap", overlapping.empty(), overlapping);
        Check("quick-voice phrases are not cut", cut.empty(), "text at the right edge:" + cut);
        Check("quick-voice phrases do not run together", together.empty(),
              "no blank row between" + together);
    }

    // The picker's preview of the face under the pointer: its code, written in blue across the
    // top of the preview box, is not covered by the large face.
    void FacePreviewShowsItsCode() {
        const Frame frame = Shot("emoticon preview");
        SceneObject box, face;
        for (const SceneObject& o : Control().Objects()) {
            if (!o.visible) continue;
            if (o.type == "CanvasEntity" && o.Width() == 64 && o.Height() == 64) box = o;
            if (o.type == "PictureEntity" && o.Width() == 48 && o.Height() == 48) face = o;
        }
        ASSERT_TRUE(box.id && face.id) << "no preview shown";
        const Area area = AreaOf(box);
        Area code{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t p = frame.Pixel(x, y);
                if ((p & 0xFF) < 160 || (p >> 16) > 100 || ((p >> 8) & 0xFF) > 100) continue;
                code = {std::min(code.left, x), std::min(code.top, y), std::max(code.right, x + 1),
                        std::max(code.bottom, y + 1)};
            }
        const Area picture = AreaOf(face);
        const bool shown = !code.Empty() && code.Height() >= 10;
        const bool covered = shown && code.left < picture.right && picture.left < code.right &&
                             code.top < picture.bottom && picture.top < code.bottom;
        Check("the emoticon preview's code is whole", shown && !covered,
              "code " + code.Text() + ", face " + picture.Text());
    }

    void SideRegionsStayAsTheChatFills();
    void ChatLines();
    void TablePanels();
    void SidePanels();
    void SafeBox();

    E2eOptions m_options;
    std::unique_ptr<E2eDriver> m_driver;
    std::unique_ptr<ScreenShots> m_shots;
    std::vector<std::string> m_knownSeen;
};

// A chat line of the table as the server sends it (201210): the sender's id in word 0, the
// table and chair after it, the GBK text at byte 48.
std::string ChatPush(int32_t sender, int table, int chair, const std::string& text) {
    std::vector<uint8_t> body(128, 0);
    const int32_t words[4] = {sender, 0, table, chair};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            body[size_t(w * 4 + b)] = uint8_t(uint32_t(words[w]) >> (8 * b));
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 61), body.begin() + 48);
    static const char digits[] = "0123456789abcdef";
    std::string line = "push " + std::to_string(sender) + " 201210 hex ";
    for (uint8_t v : body) {
        line += digits[v >> 4];
        line += digits[v & 15];
    }
    return line;
}

std::string ChatLine(int n) {
    return "line " + std::to_string(n) + " of the screen session";
}

void ScreenSession::ChatLines() {
    // The player's own lines, typed and sent with Enter (a player may send one every 2 s);
    // the rest come from the table.
    const Area input = AreaOf(First("RichEdit"));
    TypeInto("chat input", input, ChatLine(1));
    Control().Key(kVkReturn);
    Rest();
    const Frame before = Settled();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    Control().Type(ChatLine(2));
    Control().Key(kVkReturn);
    for (int i = 3; i <= kChatLines; ++i)
        m_driver->Server().Write(ChatPush(m_options.userId, 1, m_driver->OwnChair(), ChatLine(i)));
    std::string chat;
    for (int tries = 0; tries < 50; ++tries) {
        chat = Control().Chat();
        if (chat.find(ChatLine(kChatLines)) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(chat.find(ChatLine(kChatLines) + "\n"), std::string::npos)
        << "the last line is not in the chat:\n"
        << chat;
    const Frame filled = Shot("chat-filled");
    for (const char* bar : {"AdvertBar", "UserListBar", "InputBar"}) {
        const Area area = Bar(bar);
        const int changed = ChangedPixels(before, filled, area);
        Check("side panel outside the chat unchanged as the chat fills", changed <= kCaretPixels,
              std::string(bar) + ": " + std::to_string(changed) + " pixels changed in " +
                  area.Text());
    }
    for (const char* bar : {"AdvertBar", "UserListBar", "ChatBox", "InputBar"}) {
        std::string why;
        const bool stretched = LooksStretched(filled, Bar(bar), &why);
        Check("no stretched block in the side panel", !stretched, std::string(bar) + ": " + why);
    }
}

// Of the buttons, the one the order puts first; id 0 when there are none.
template <class Less>
SceneObject Pick(const std::vector<SceneObject>& buttons, Less less) {
    const auto it = std::min_element(buttons.begin(), buttons.end(), less);
    return it == buttons.end() ? SceneObject{} : *it;
}
SceneObject Smallest(const std::vector<SceneObject>& buttons) {
    return Pick(buttons,
                [](auto& a, auto& b) { return a.Width() * a.Height() < b.Width() * b.Height(); });
}
SceneObject Lowest(const std::vector<SceneObject>& buttons) {
    return Pick(buttons, [](auto& a, auto& b) { return a.top > b.top; });
}
SceneObject Rightmost(const std::vector<SceneObject>& buttons) {
    return Pick(buttons, [](auto& a, auto& b) { return a.left > b.left; });
}

void ScreenSession::TablePanels() {
    OpenAndClose(
        "ranking by OK", [&] { Click(Find("大分辨率排行榜按钮")); },
        [&] { Click(Lowest(ButtonsOf("CRankingPanel"))); }, "CRankingPanel");
    OpenAndClose(
        "ranking by its close button", [&] { Click(Find("大分辨率排行榜按钮")); },
        [&] { Click(Smallest(ButtonsOf("CRankingPanel"))); }, "CRankingPanel");
    OpenAndClose(
        "sign-in", [&] { Click(Find("大分辨率签到按钮")); },
        [&] { Click(Smallest(ButtonsOf("CSignInPanel"))); }, "CSignInPanel");
    // The session sets no charge page: the button's message box says it is not available and
    // is closed with its 确定 (the lower of its buttons).
    OpenAndClose(
        "charge", [&] { Click(Find("大分辨率充值按钮")); },
        [&] {
            for (const char* type : {"CSysMsgBox", "MsgBox"})
                if (First(type).id) Click(Lowest(ButtonsOf(type)));
        });
    OpenAndClose(
        "notice box", [&] { Click(Find("大分辨率公告按钮")); }, [&] { Click(Find("确定按钮")); });
    // The phone button (the square one beside the table's top right) opens the QR panel and
    // closes it again.
    SceneObject phone;
    for (const SceneObject& b : OfClass("PictureButton"))
        if (b.parent == 0 && b.name == "-" && b.Width() == b.Height() && b.Width() >= 40) phone = b;
    EXPECT_NE(phone.id, 0) << "no phone button";
    OpenAndClose(
        "QR", [&] { Click(phone); }, [&] { Click(phone); });
    // The settings: the second of the title bar's three word buttons; closed with 取消.
    std::vector<SceneObject> title;
    for (const SceneObject& b : OfClass("PictureButton"))
        if (b.top < 25 && b.Width() == 40) title.push_back(b);
    std::sort(title.begin(), title.end(), [](auto& a, auto& b) { return a.left < b.left; });
    ASSERT_EQ(title.size(), 3u) << "the title bar's 商城, 设置 and 帮助";
    OpenAndClose(
        "settings", [&] { Click(title[1]); }, [&] { Click(Rightmost(ButtonsOf("CGameSetPanel"))); },
        "CGameSetPanel");
}

void ScreenSession::SidePanels() {
    OpenAndClose(
        "emoticon picker by a face", [&] { Click(Find("系统栏表情按钮")); },
        [&] {
            const SceneObject picker = First("CFacePicker");
            Control().Move(picker.left + 18, picker.top + 18);  // the first face
            FacePreviewShowsItsCode();
            Control().Click(picker.left + 18, picker.top + 18);
        },
        "CFacePicker");
    OpenAndClose(
        "emoticon picker by its button", [&] { Click(Find("系统栏表情按钮")); },
        [&] { Click(Find("系统栏表情按钮")); }, "CFacePicker");
    // The button's tip, shown while the pointer rests on the button, covers none of the menu's
    // items: they look the same once the pointer has left and the tip gone.
    OpenAndClose(
        "quick silver", [&] { Click(Find("系统栏划银按钮")); },
        [&] {
            const Frame withTip = Settled();
            const bool tipShown = First("TipBox").id != 0;
            Rest();
            const Frame without = Settled();
            std::string covered;
            for (const SceneObject& item : OfClass("CPopMenuItem"))
                if (ChangedPixels(withTip, without, AreaOf(item)) > 0)
                    covered += " " + AreaOf(item).Text();
            EXPECT_TRUE(tipShown) << "no tip over the silver button";
            Check("the silver button's tip misses the quick-silver menu", covered.empty(),
                  "items changed as the tip went:" + covered);
            Control().Click(700, 200);
        },
        "CPopMenu");
    const Area users = AreaOf(First("CUserListBlock"));
    const auto rightPress = [&] {
        const int x = users.left + 60, y = users.top + 48;  // the second row
        Control().Request("down right " + std::to_string(x) + " " + std::to_string(y));
        Control().Request("up right " + std::to_string(x) + " " + std::to_string(y));
    };
    // A right press on a row shows the row's menu (a pop-up menu within the side panel).
    rightPress();
    SceneObject menu;
    for (int tries = 0; tries < 20 && !menu.id; ++tries) {
        for (const SceneObject& m : OfClass("CPopMenu"))
            if (m.left >= users.left - 200 && m.top >= users.top - 200) menu = m;
        if (!menu.id) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Shot("user-list menu-shown");
    Check("user-list menu shows on a right press", menu.id != 0, "no menu shown");
    Control().Key(kVkEscape);
    // The menu lies over the side panel (its object shows no box of its own).
    const Area side{Bar("AdvertBar").left, 0, 1 << 16, 1 << 16};
    OpenAndClose(
        "user-list menu by Escape", rightPress, [&] { Control().Key(kVkEscape); }, nullptr, side);
    OpenAndClose(
        "user-list menu by a click elsewhere", rightPress, [&] { Control().Click(700, 200); },
        nullptr, side);
}

void ScreenSession::SafeBox() {
    // The quick silver menu's last item opens the safe box; its two buttons open the amount
    // dialogs, the take-out one asking for the protection password on the keypad.
    const auto openSafeBox = [&] {
        Click(Find("系统栏划银按钮"));
        Settled();
        std::vector<SceneObject> items = OfClass("CPopMenuItem");
        std::sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.top < b.top; });
        if (!items.empty()) Click(items.back());
    };
    const auto amountDialog = [&](const std::string& name, int button, const char* type) {
        // The safe box's buttons, once a dialog closed before has given them back.
        std::vector<SceneObject> buttons;
        for (int tries = 0; tries < 30 && buttons.size() < 3; ++tries) {
            if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            buttons = ButtonsOf("CSafeBoxDlg");
        }
        std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.left < b.left; });
        if (buttons.size() < 3)
            return ADD_FAILURE() << "the safe box has no amount buttons", void();
        Click(buttons[size_t(button)]);
        SceneObject dialog = WaitFor(type);
        Check(name + " dialog opens at the first click", dialog.id != 0,
              std::string("no ") + type + " within 2 s; clicked again");
        if (!dialog.id) {
            Click(buttons[size_t(button)]);
            dialog = WaitFor(type);
        }
        Shot(name + "-open");
        Check(name + " dialog opens", dialog.id != 0, std::string("no ") + type);
        if (!dialog.id) return;
        // The amount box: the widest edit or combo box inside the dialog.
        SceneObject edit;
        for (const SceneObject& o : Control().Objects()) {
            const bool box = o.type.find("Edit") != std::string::npos ||
                             o.type.find("Combo") != std::string::npos;
            if (o.visible && box && o.left >= dialog.left && o.right <= dialog.right &&
                o.top >= dialog.top && o.bottom <= dialog.bottom && o.Width() > edit.Width())
                edit = o;
        }
        EXPECT_NE(edit.id, 0) << "no amount box in " << type;
        if (!edit.id) return;
        // The box may hold what was typed at an earlier opening: emptied first, so that the
        // amount sent is the one typed here.
        const Area box = AreaOf(edit);
        Control().Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        for (int key : {kVkRight, kVkBack})
            for (int i = 0; i < kAmountDigits; ++i) Control().Key(key);
        TypeInto(name + " amount", box, "100");
    };
    // 确定 and 取消: the left and the right one of the dialog's lowest buttons.
    const auto lowRow = [&](const char* type) {
        std::vector<SceneObject> buttons = ButtonsOf(type);
        const SceneObject low = Lowest(buttons);
        std::erase_if(buttons, [&](const SceneObject& b) { return b.top != low.top; });
        std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.left < b.left; });
        return buttons;
    };
    const auto closeDialog = [&](const char* type) {
        const std::vector<SceneObject> row = lowRow(type);
        if (!row.empty()) Click(row.back());
    };
    const auto confirmDialog = [&](const char* type) {
        const std::vector<SceneObject> row = lowRow(type);
        if (!row.empty()) Click(row.front());
    };
    const auto closeSafeBox = [&] { Click(Smallest(ButtonsOf("CSafeBoxDlg"))); };
    OpenAndClose(
        "safe box", openSafeBox,
        [&] {
            amountDialog("take-out", 0, "CTakeDepositDlg");
            closeDialog("CTakeDepositDlg");
            amountDialog("deposit", 1, "CSaveDepositDlg");
            closeDialog("CSaveDepositDlg");
            closeSafeBox();
        },
        "CSafeBoxDlg");

    // A take-out of 100 asks for the protection password on the keypad (pressed and left
    // unsent); then a deposit of 100, which the safe box tells in the chat.
    openSafeBox();
    amountDialog("take-out", 0, "CTakeDepositDlg");
    const Frame beforeKeypad = Settled();
    confirmDialog("CTakeDepositDlg");
    const SceneObject keypad = WaitFor("CNumKeyPadDlg");
    const Frame pad = Shot("keypad");
    Check("keypad opens", keypad.id != 0, "no CNumKeyPadDlg");
    if (keypad.id) {
        // Its frame: the title strip across the top is the keypad's own, not the safe box's.
        const Area title{keypad.left, keypad.top, keypad.right, keypad.top + 24};
        const int changed = ChangedPixels(beforeKeypad, pad, title);
        Check("keypad drawn in its frame", changed * 2 >= title.Width() * title.Height(),
              std::to_string(changed) + " of " + std::to_string(title.Width() * title.Height()) +
                  " pixels of the title strip " + title.Text() + " drawn");
        // Eight keys pressed show eight stars; the backspace key takes one away. The digits are
        // shuffled on each showing, so which ones these are does not matter: the keypad is left
        // by its close button.
        std::vector<SceneObject> keys = ButtonsOf("CNumKeyPadDlg");
        const SceneObject close = Smallest(keys);
        std::erase_if(keys, [&](const SceneObject& k) { return k.id == close.id; });
        std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) {
            return a.top != b.top ? a.top < b.top : a.left < b.left;
        });
        EXPECT_EQ(keys.size(), 12u) << "ten digits, the backspace and 确定";
        if (keys.size() == 12) {
            const Area display{keypad.left + 10, keys.front().top - 50, keypad.right - 10,
                               keys.front().top - 6};
            for (int i = 0; i < 8; ++i) Click(keys[size_t(i % 10)]);
            Rest();
            const Frame stars = Shot("keypad-typed");
            const int shown = ChangedPixels(pad, stars, display);
            Check("typed text appears in the keypad", shown >= kTypedPixels,
                  std::to_string(shown) + " pixels changed in " + display.Text());
            Click(keys[10]);
            Rest();
            const Frame less = Shot("keypad-backspace");
            Check("the keypad's backspace takes a digit away",
                  ChangedPixels(stars, less, display) > 0, "the display did not change");
        }
        Click(close);
    }
    closeDialog("CTakeDepositDlg");
    // The deposit needs no password; the safe box's own notice tells it in the chat.
    amountDialog("deposit", 1, "CSaveDepositDlg");
    confirmDialog("CSaveDepositDlg");
    // The question of the message box ("确定要从…划出…到保险箱?") answered with 确定.
    const auto answerBox = [&](const std::string& name) {
        for (int tries = 0; tries < 20; ++tries) {
            for (const char* type : {"CSysMsgBox", "MsgBox"})
                if (First(type).id) {
                    Shot(name);
                    confirmDialog(type);
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    EXPECT_TRUE(answerBox("deposit-asked")) << "the deposit was not asked about";
    // The chat tells the deposit in the safe box's own line, with the amount typed.
    const std::string told = U("存入100两银子到保险箱, 现有");
    std::string chat;
    for (int tries = 0; tries < 30; ++tries) {
        chat = Control().Chat();
        if (chat.find(told) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Shot("deposit-done");
    const size_t tail = chat.size() > 400 ? chat.size() - 400 : 0;
    Check("the safe box's notice in the chat after a deposit", chat.find(told) != std::string::npos,
          "no \"" + told + "\" in the chat's " + std::to_string(chat.size()) +
              " bytes, which end:\n" + chat.substr(tail));
    // Its box "银子已经存入保险箱！" closes the safe box with its 确定.
    Check("the safe box's box tells the deposit", answerBox("deposit-told"),
          "no box after the deposit");
    if (First("CSafeBoxDlg").id) closeSafeBox();
    Rest();
    Shot("safe box-done");
}

TEST_F(ScreenSession, APlayerPassesEveryScreenAndEachShowsWhatItShould) {
    m_options.roomFlags = 4;                 // a silver room
    m_options.roomOptions = 64 | (1 << 24);  // with the safe box
    m_options.safeBoxPassword = kPassword;
    m_driver->Start(m_options);
    ASSERT_FALSE(HasFatalFailure());
    m_driver->OnScreen([this](const std::string& name) { Shot(name); });
    Shot("seated");
    ChatLines();
    // The quick-voice button stands beside the own seat before the first game.
    OpenAndClose(
        "quick voice", [&] { Click(Find("语音")); },
        [&] {
            QuickVoicePhrasesLieApart();
            Click(Find("语音"));
        },
        "CQuickPhraseBox");
    m_driver->PlayGame(1, E2eDriver::Play::kByHand);
    ASSERT_FALSE(HasFatalFailure());
    Shot("game1-closed");
    AdvertBarShowsItsList("after the first game");
    m_driver->PlayGame(2, E2eDriver::Play::kAutoPlay);
    ASSERT_FALSE(HasFatalFailure());
    Shot("game2-closed");
    AdvertBarShowsItsList("after the second game");
    // Panels last: one that stays drawn after it closed stays clickable too, over the table.
    SafeBox();
    SidePanels();
    TablePanels();
}

}  // namespace
