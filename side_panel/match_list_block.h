// One row of the match list: a player's rank, name and score (or "出局" for an eliminated
// player) on the "MatchListBlock" picture, lit while the pointer is over it. The row sits in the
// match list's view as an inline object and reports presses and the pointer to the view, with
// its own id in the first parameter:
//     auto* row = new CMatchListBlock;
//     bar->AddObject(row);
//     row->Build(view->GetId(), width, height, rankRow, kind);
//     view->AppendObject(row);
// Kinds: 1 and 2 the advancing zone (odd and even rows), 3 and 4 the others, 5 the own row.
#pragma once
#include <cstdint>
#include <string>

#include "engine_ui/inline_object.h"
#include "platform/record_io.h"

class CanvasEntity;

// A row of the match ranking as the server sends it, 64 bytes.
struct MatchRankRow {
    static constexpr size_t kSize = 64;
    int32_t userId;
    int32_t score;
    int32_t reserved8;
    int32_t rank;
    int32_t status;   // -4: an eliminated player whose score still shows
    int32_t outFlag;  // non-zero: eliminated
    uint8_t reserved24[8];
    char name[32];  // need not end in a zero

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.score), v(r.reserved8), v(r.rank), v(r.status), v(r.outFlag);
        v(r.reserved24), v(r.name);
    }
};
static_assert(plat::RecordSize<MatchRankRow>() == MatchRankRow::kSize);

// What a row tells the view (parameter 1: the row's object id).
enum : int32_t {
    MLB_LEFT_PRESS = 1052,
    MLB_RIGHT_PRESS = 1053,
    MLB_POINTER_ENTER = 1058,
    MLB_POINTER_LEAVE = 1059,
};

inline constexpr int kMatchOwnRowKind = 5;

class CMatchListBlock : public InlineObject {
public:
    virtual void Build(int listId, int width, int height, const MatchRankRow& row, int kind);
    virtual void Draw();
    virtual void SetHighlight(int on);
    // The player's name, read within its field.
    virtual std::string GetPlayerName() const;
    virtual int32_t GetUserId() const { return m_row.userId; }
    // The last column: the score, or "出局" for an eliminated player.
    std::string GetResultText() const;

    int OnEvent(EventRecord* event) override;

    const MatchRankRow& GetRow() const { return m_row; }
    int GetKind() const { return m_kind; }
    int IsHighlighted() const { return m_highlighted; }
    CanvasEntity* GetCanvas() const { return m_canvas; }
    // The frame of "MatchListBlock" the row shows.
    int GetFrame() const;

private:
    MatchRankRow m_row{};
    int m_kind = 0;
    int m_highlighted = 0;
    CanvasEntity* m_canvas = nullptr;
};
