// The silver room's daily subsidy through the game's own client: a player below the line asks
// for it when he closes a game's result box and is given it, up to the day's limit; what he sees
// (the chat's line, his silver in the user list) and what the server logged (the day's count,
// the seat's silver) agree. The user list's 级别 reads the stand-in's title in every row, the
// bots' too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "tests/support/e2e_driver.h"
#include "tests/temp_dir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Literals here are GBK (the program's texts); the control socket speaks UTF-8.
std::string U(const std::string& gbk) {
    return plat::GbkToUtf8(gbk);
}

bool WaitFor(int ms, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The user list's cells under the title, row by row (the title line left out).
std::vector<std::string> Column(const Rows& users, const std::string& title) {
    std::vector<std::string> out;
    if (users.empty()) return out;
    const auto at = std::find(users[0].begin(), users[0].end(), title);
    if (at == users[0].end()) return out;
    const size_t column = size_t(at - users[0].begin());
    for (size_t row = 1; row < users.size(); ++row)
        out.push_back(column < users[row].size() ? users[row][column] : std::string());
    return out;
}

// The silver of the row whose name is the name; -1 when there is none.
long long SilverOf(const Rows& users, const std::string& name) {
    const std::vector<std::string> names = Column(users, U("用户名")),
                                   silver = Column(users, U("银子"));
    for (size_t row = 0; row < names.size() && row < silver.size(); ++row)
        if (names[row] == name) return std::stoll(silver[row]);
    return -1;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class SubsidyTest : public TempDirTest {};

TEST_F(SubsidyTest, APlayerBelowTheLineIsGivenTheSubsidyAfterEachGameUpToTheDailyLimit) {
    E2eDriver driver(m_native);
    E2eOptions options = E2eOptions::SilverRoom();
    // The hall's 10000 with an empty safe box stays below the line whatever the games bring.
    options.welfareAmount = 500;
    options.welfareLine = 1000000;
    options.welfareDailyLimit = 2;
    options.safeBoxBalance = 0;
    driver.Start(options);
    ASSERT_FALSE(HasFatalFailure());
    HeadlessControlClient& control = driver.Control();
    const int chair = driver.OwnChair();
    const std::string user = "welfare user " + std::to_string(options.userId) + " ";

    // Three rows, each titled 新手 (the bots get theirs from the level names of the hall).
    Rows users;
    EXPECT_TRUE(WaitFor(15000, [&] {
        users = control.Users();
        return Column(users, U("级别")).size() == 3;
    })) << "the user list has not three rows";
    for (const std::string& level : Column(users, U("级别"))) EXPECT_EQ(level, U("新手"));

    for (int game = 1; game <= 3; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const size_t from = driver.Server().LineCount();
        driver.PlayGame(game, E2eDriver::Play::kAutoPlay);
        ASSERT_FALSE(HasFatalFailure());
        if (game == 3) break;
        // The client asks once the result box is closed: the day's count, the seat's silver
        // with the subsidy in it.
        const std::string given = driver.Server().WaitLine(
            user + "amount 500 today " + std::to_string(game) + "/2 silver [0-9]+", 15000, from);
        ASSERT_FALSE(given.empty()) << "no subsidy";
        driver.AddSilver(chair, 500);
        const long long silver = driver.Silver(chair);
        EXPECT_EQ(given.substr(given.rfind(' ') + 1), std::to_string(silver));
        // He sees it: the chat's line and his silver in the user list.
        EXPECT_TRUE(WaitFor(5000, [&] {
            return Count(control.Chat(), U("500两补助金已发放到您的游戏中")) == size_t(game);
        })) << control.Chat();
        EXPECT_TRUE(WaitFor(5000,
                            [&] {
                                users = control.Users();
                                return SilverOf(users, options.name) == silver;
                            }))
            << "the user list shows " << SilverOf(users, options.name) << ", not " << silver;
    }
    // After the third game the day's two are used: the client asks for no more.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    size_t claims = 0;
    for (const std::string& line : driver.Server().Lines())
        claims += line.find("request 214000 ") != std::string::npos;
    EXPECT_EQ(claims, 2u);
    EXPECT_EQ(Count(control.Chat(), U("两补助金已发放到您的游戏中")), 2u);
    // The results titled every row again.
    for (const std::string& level : Column(control.Users(), U("级别"))) EXPECT_EQ(level, U("新手"));
    driver.StopHall();
    driver.CheckEngineLogs();
}

}  // namespace

namespace {

// A player short of the room's minimum who starts sees why (the box with what he lacks, the
// start button back); its 确定 takes that much out of the safe box, and his next start deals.
TEST_F(SubsidyTest, AStartShortOfTheMinimumShowsWhyAndItsBoxTakesTheSilverFromTheSafeBox) {
    E2eDriver driver(m_native);
    E2eOptions options = E2eOptions::SilverRoom();
    options.minSilver = 20000;  // the hall's 10000 is short by 10000
    driver.Start(options);
    ASSERT_FALSE(HasFatalFailure());
    HeadlessControlClient& control = driver.Control();
    HeadlessControlClient::Object start;
    const auto startShown = [&] {
        return control.FindObject("btn_StartGame", &start) && start.visible && start.enabled;
    };
    ASSERT_TRUE(WaitFor(15000, startShown));
    size_t from = driver.Server().LineCount();
    control.Click(start.CentreX(), start.CentreY());
    ASSERT_FALSE(driver.Server().WaitLine("silver short chair", 15000, from).empty());

    // The box's buttons: the close button above, 确定 and 取消 in its lowest row.
    std::vector<HeadlessControlClient::SceneObject> buttons;
    ASSERT_TRUE(WaitFor(5000, [&] {
        const std::vector<HeadlessControlClient::SceneObject> all = control.Objects();
        int box = 0;
        for (const auto& o : all)
            if (o.visible && o.type == "CSysMsgBox") box = o.id;
        // Its own buttons: those it is an ancestor of.
        std::map<int, int> parents;
        for (const auto& o : all) parents[o.id] = o.parent;
        const auto under = [&](int id) {
            for (int hops = 0; id && hops < 16; ++hops, id = parents[id])
                if (id == box) return true;
            return false;
        };
        buttons.clear();
        for (const auto& o : all)
            if (box && o.visible && o.type == "PictureButton" && under(o.parent))
                buttons.push_back(o);
        return buttons.size() >= 2;
    })) << "no box with its buttons";
    EXPECT_TRUE(WaitFor(5000, startShown)) << "the start button is not back";
    int bottom = 0;
    for (const auto& b : buttons) bottom = std::max(bottom, b.top);
    const HeadlessControlClient::SceneObject* ok = nullptr;
    for (const auto& b : buttons)
        if (b.top + 8 >= bottom && (!ok || b.left < ok->left)) ok = &b;
    driver.SaveFrame("short");
    from = driver.Server().LineCount();
    control.Click(ok->CentreX(), ok->CentreY());
    EXPECT_FALSE(driver.Server().WaitLine("request 200041 .* -> 10 ", 15000, from).empty())
        << "nothing taken out of the safe box";
    Rows users;
    EXPECT_TRUE(WaitFor(5000,
                        [&] {
                            users = control.Users();
                            return SilverOf(users, options.name) == 20000;
                        }))
        << "the user list shows " << SilverOf(users, options.name);

    ASSERT_TRUE(WaitFor(15000, startShown));
    from = driver.Server().LineCount();
    control.Click(start.CentreX(), start.CentreY());
    EXPECT_FALSE(driver.Server().WaitLine("deal banker", 15000, from).empty()) << "no deal";
    driver.StopHall();
}

}  // namespace
