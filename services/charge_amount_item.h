// One amount of the charge panel: a picture with one frame per state (normal, pointer over it,
// selected). The pointer lights an unselected item; a left press tells the owner the index.
//
//     auto* item = new CChargeAmountItem(index, money, panel->GetId());
//     item->SetPicture(&view, true);
//     panel->AddObject(item);  // binds the pointer events
#pragma once
#include <cstdint>

#include "engine/picture_entity.h"

enum : int32_t {
    CMD_CHARGE_SELECT_AMOUNT = 80000187,
};

class CChargeAmountItem : public PictureEntity {
public:
    enum State : int32_t { kNormal = 0, kHover = 1, kSelected = 2 };

    // ownerId 0: no owner to tell of presses.
    CChargeAmountItem(int32_t index, int32_t money, int ownerId)
        : m_index(index), m_money(money), m_ownerId(ownerId) {}

    int OnCreate() override;
    int GetType() const override { return 2; }
    int OnEvent(EventRecord* event) override;
    // Shows the frame of the current state.
    virtual void ShowState();

    int32_t GetIndex() const { return m_index; }
    int32_t GetMoney() const { return m_money; }
    int32_t GetItemState() const { return m_state; }
    void SetItemState(int32_t state) { m_state = state; }

private:
    int32_t m_index;
    int32_t m_money;
    int32_t m_state = kNormal;
    int m_ownerId;
};
