// The daily sign-in board of the table view: the days signed in a row, today's and tomorrow's
// reward (five day steps times three level multipliers, frames 0-14 of "奖品数值"), whether
// today's reward was claimed, and the claim button. The server's state comes in with SetState;
// Show draws it.
//
// What the board shows is worked out by LayOutSignIn (a pure function, tested as a table). A
// state the server may send as days 0 and claimed gives today's frame -1: a frame outside 0-14
// hides that reward picture instead of showing a frame that does not exist.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"

class CanvasEntity;
class PictureButton;
class PictureEntity;
class PictureNumber;

enum : int32_t {
    CMD_SIGN_IN_CLAIM = 80000165,
    CMD_SIGN_IN_CANCEL = 19840379,
};

struct SignInState {
    int32_t days = -1;  // below 0: the sign-in service failed
    int32_t claimed = 0;
    int32_t claimedLevel = 0;
};

// What Redraw shows for a state, the own level value and whether the user only watches.
struct SignInView {
    bool error = false;
    int todayFrame = -1, tomorrowFrame = -1;  // -1: that picture hidden
    bool claimShown = false, claimEnabled = false, okShown = false;
    bool claimedMark = false;
    bool smallDigits = false;  // the days in the small font (100 and more)
    std::string line;          // the centred text line, empty for none
    uint32_t lineColour = 0;
};
inline constexpr uint32_t kSignInTextColour = 2325339, kSignInWarnColour = 3308265;
SignInView LayOutSignIn(const SignInState& state, int ownLevel, bool spectator);

class CSignInPanel : public AttachableObject {
public:
    CSignInPanel() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    virtual void CreateButtons();
    void Show() override;
    void Hide() override;
    virtual void Redraw();
    virtual int CanClaim();
    virtual int IsOneAndHalf(int level) { return level > 4; }
    virtual int IsDouble(int level) { return level > 8; }
    virtual int HasError() { return m_state.days < 0; }
    // The entity's own state operations stay reachable beside the sign-in state's.
    using AttachableObject::GetState;
    using AttachableObject::SetState;
    virtual void SetState(const SignInState& state) { m_state = state; }
    virtual int MultiplierIndex(int level);

    const SignInState& GetState() const { return m_state; }
    const SignInView& GetView() const { return m_view; }
    CanvasEntity* GetCanvas() const { return m_canvas; }
    PictureButton* GetClaimButton() const { return m_claim; }
    PictureButton* GetOkButton() const { return m_ok; }
    PictureEntity* GetTodayReward() const { return m_today; }
    PictureEntity* GetTomorrowReward() const { return m_tomorrow; }
    PictureEntity* GetClaimedMark() const { return m_claimedMark; }
    PictureNumber* GetDaysLarge() const { return m_daysLarge; }
    PictureNumber* GetDaysSmall() const { return m_daysSmall; }

protected:
    // The own chair's level value and whether the user only watches, from the application.
    virtual int OwnLevel();
    virtual bool IsSpectator();
    // Sends the sign-in request.
    virtual void SendSignIn();

private:
    PictureButton* MakeButton(const char* picture, int32_t code, int x, int y);
    PictureEntity* MakePicture(const char* picture, int x, int y);
    PictureNumber* MakeDays(const char* digits, int x, int y);
    void OnClaim();

    SignInState m_state;
    SignInView m_view;
    CanvasEntity* m_canvas = nullptr;
    PictureButton* m_claim = nullptr;
    PictureButton* m_ok = nullptr;
    PictureButton* m_close = nullptr;
    PictureNumber* m_daysLarge = nullptr;
    PictureNumber* m_daysSmall = nullptr;
    PictureEntity* m_today = nullptr;
    PictureEntity* m_tomorrow = nullptr;
    PictureEntity* m_claimedMark = nullptr;
};
