// What the game answers a test driving the headless display (platform/headless_control.h),
// besides the framework's "object": "chat", the chat box's text, "hand", the own hand's
// cards left to right, one line each: "ID FACE_UP RAISED VISIBLE LEFT TOP RIGHT BOTTOM" (the
// card's picture in the window's client area), and "users", the user list as it reads: the
// column titles, then one line per row with each column's text, parted by tabs.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/entity_base.h"
#include "engine/object_module.h"
#include "engine/picture_entity.h"
#include "framework/common_utils.h"
#include "framework/game_frame_wnd.h"
#include "game/card_sprite.h"
#include "game/card_table_view.h"
#include "game/qsjp_app.h"
#include "game/table_links.h"
#include "platform/headless_control.h"
#include "platform/text.h"
#include "side_panel/chat_box.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/user_list_bar.h"
#include "side_panel/user_list_block.h"

namespace {

EntityBase* FindSceneObject(CGameApp* app, const char* name) {
    EntityBase* scene = app->GetMainFrame() ? app->GetMainFrame()->GetScene() : nullptr;
    ObjectModule* objects = scene ? scene->GetObjectModule() : nullptr;
    return objects ? objects->FindObject(name) : nullptr;
}

}  // namespace

void CQsjpApp::InstallHeadlessQueries() {
    CGameApp::InstallHeadlessQueries();
    plat::SetHeadlessQuery("chat", [this](const std::string&, std::string* answer) {
        auto* box = dynamic_cast<CChatBox*>(FindSceneObject(this, "ChatBox"));
        const CChatTextView* view = box ? box->GetTextView() : nullptr;
        if (!view) {
            *answer = "no chat box";
            return false;
        }
        std::string text;
        for (const TextRun* run = view->Head(); run; run = run->next) text += view->RunText(run);
        answer->clear();
        for (char c : plat::GbkToUtf8(text))
            if (c != '\r') *answer += c;
        return true;
    });
    plat::SetHeadlessQuery("users", [this](const std::string&, std::string* answer) {
        auto* bar = dynamic_cast<CUserListBar*>(FindSceneObject(this, "UserListBar"));
        CUserListBlock* block = bar ? bar->GetBlock() : nullptr;
        if (!block) {
            *answer = "no user list";
            return false;
        }
        const std::vector<UserListColumn>& columns = bar->GetColumns();
        std::string text;
        const auto line = [&](const std::function<std::string(const UserListColumn&)>& cell) {
            for (size_t i = 0; i < columns.size(); ++i) text += (i ? "\t" : "") + cell(columns[i]);
            text += '\n';
        };
        line([](const UserListColumn& column) {
            return std::string(column.title ? column.title : "");
        });
        for (int row = 0; row < block->GetRowCount(); ++row)
            if (const UserListRecord* record = block->GetRow(row);
                record && record->player.userId > 0)
                line(
                    [&](const UserListColumn& column) { return block->CellText(column, *record); });
        *answer = plat::GbkToUtf8(text);
        return true;
    });
    plat::SetHeadlessQuery("hand", [this](const std::string&, std::string* answer) {
        auto* view = dynamic_cast<CCardTableView*>(FindSceneObject(this, kTableViewName));
        if (!view) {
            *answer = "no table view";
            return false;
        }
        // The own seat is position 0; its cards in hand in their order.
        std::vector<const CCardSprite*> hand;
        for (int i = 0; i < kMaxCardSprites; ++i)
            if (const CCardSprite* card = view->GetCardSprite(i);
                card && card->m_seatPosition == 0 && card->m_cardState == CARD_IN_HAND)
                hand.push_back(card);
        std::stable_sort(hand.begin(), hand.end(),
                         [](auto* a, auto* b) { return a->m_index < b->m_index; });
        answer->clear();
        for (const CCardSprite* card : hand) {
            const EntityBase* body = card->GetBodyPicture();
            if (!body) body = card;
            *answer +=
                FormatText("%d %d %d %d %ld %ld %ld %ld\n", card->m_cardId, card->m_faceUp ? 1 : 0,
                           card->m_raised ? 1 : 0, body->IsVisible() ? 1 : 0,
                           std::lround(body->GetLeft()), std::lround(body->GetTop()),
                           std::lround(body->GetRight()), std::lround(body->GetBottom()));
        }
        return true;
    });
}
