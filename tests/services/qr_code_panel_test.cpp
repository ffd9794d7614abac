// The QR panel on a paint module: nothing for a show word of 0, the button and a hidden card
// with its 112-pixel code, toggling, a failed encode, and a second code replacing the first.
#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine/rect_panel.h"
#include "engine/resource_module.h"
#include "engine_ui/picture_button.h"
#include "platform/record_io.h"
#include "services/qr_code_panel.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// Builds the record as SetUp reads it: the show word in four little-endian bytes, then the text.
// The + 1 takes in the terminating NUL.
std::vector<uint8_t> Record(int32_t show, const std::string& text) {
    std::vector<uint8_t> r;
    plat::AppendLe32(r, uint32_t(show));
    plat::AppendBytes(r, text.c_str(), text.size() + 1);
    return r;
}

class QrCodePanelTest : public ControlTest {
protected:
    QrCodePanelTest() {
        UsePaintModule();
        AddPicture("手机二维码_按钮", Strip(40, 40));
        AddPicture("手机二维码_关闭", Strip(16, 16));
        AddPicture("手机二维码_右上角", Strip(190, 284, 1));
        panel = AddControl<CQrCodePanel>();
    }
    // This overload takes arguments and doesn't override the SetUp that gtest calls, so each test
    // calls it itself. The record is freed on return, so the panel can't go on pointing into it.
    void SetUp(int32_t show, const std::string& text) {
        const std::vector<uint8_t> r = Record(show, text);
        panel->SetUp(r.data(), r.size());
    }
    // Looks the code's bitmap up in the panel's own module. Null means that no code is registered.
    const ResourceEntry* QrResource() {
        return panel->GetResourceModule()->GetResource(
            MakeResourceKey(ResourceModule::ResourceNameOf("QRCode_Image.bmp")));
    }
    CQrCodePanel* panel = nullptr;
};

TEST_F(QrCodePanelTest, AShowWordOfZeroOrAShortRecordChangesNothing) {
    EXPECT_STREQ(panel->GetName(), "module_erweima");
    SetUp(0, "hello");
    // A negative show word is refused like 0. The three-byte record below fails earlier, being too
    // short for the word itself.
    SetUp(-3, "hello");
    const uint8_t shortRecord[3] = {1, 0, 0};
    panel->SetUp(shortRecord, sizeof shortRecord);
    EXPECT_EQ(panel->GetPhoneButton(), nullptr);
    EXPECT_EQ(panel->GetCard(), nullptr);
    EXPECT_EQ(QrResource(), nullptr);
}

TEST_F(QrCodePanelTest, ACodeOnAHiddenCardThatThePhoneButtonToggles) {
    SetUp(1, "hello");
    ASSERT_NE(panel->GetPhoneButton(), nullptr);
    CanvasEntity* card = panel->GetCard();
    EntityBase* qr = panel->GetQrPicture();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(qr, nullptr);
    const ResourceEntry* res = QrResource();
    ASSERT_NE(res, nullptr);
    // A 24-bit bitmap of 168 by 168 pixels: 168 * 168 * 3 = 84672 bytes plus 54 of headers. The
    // picture on the card is smaller, 112 pixels a side.
    EXPECT_EQ(res->length, 84726u);
    EXPECT_EQ(card->GetCanvasWidth(), 190);
    EXPECT_EQ(card->GetCanvasHeight(), 284);
    EXPECT_EQ(qr->GetWidth(), 112);
    EXPECT_EQ(qr->GetHeight(), 112);
    EXPECT_FALSE(card->IsVisible());
    // The code is an entity of its own beside the card, so its visibility has to follow the card's
    // and is checked separately each time.
    EXPECT_FALSE(qr->IsVisible());

    plat::RECT r{};
    panel->GetViewRect(&r);
    // Everything hangs on the button's place, 55 pixels in from the right edge. The card is set
    // off from the button, and the code and the close button from the card, so moving the button
    // moves them all.
    const int bx = (r.right - r.left) - 55, by = r.top + CQrCodePanel::kButtonTop;
    EXPECT_EQ(panel->GetPhoneButton()->GetX(), bx);
    EXPECT_TRUE(panel->GetPhoneButton()->GetPictureEntity()->IsVisible());
    EXPECT_EQ(panel->GetPhoneButton()->GetPictureEntity()->GetX(), bx);
    EXPECT_EQ(card->GetX(), bx - 115);
    EXPECT_EQ(card->GetY(), by + 140);
    EXPECT_EQ(qr->GetX(), bx - 115 - 3);
    EXPECT_EQ(qr->GetY(), by + 140 - 40);
    EXPECT_EQ(panel->GetCloseButton()->GetX(), bx - 115 + 73);

    EventRecord press{panel->GetId(), CMD_QR_PHONE_BUTTON, 0, 0};
    panel->OnEvent(&press);
    EXPECT_TRUE(card->IsVisible());
    EXPECT_TRUE(qr->IsVisible());
    panel->OnEvent(&press);
    EXPECT_FALSE(card->IsVisible());
    EXPECT_FALSE(qr->IsVisible());
    // The third press opens the card again, so that the close command has something to hide.
    panel->OnEvent(&press);
    EventRecord close{panel->GetId(), CMD_QR_CARD_CLOSE, 0, 0};
    panel->OnEvent(&close);
    EXPECT_FALSE(card->IsVisible());
    EXPECT_FALSE(qr->IsVisible());
}

TEST_F(QrCodePanelTest, InsideATableViewTheButtonKeepsToTheViewsRightEdge) {
    // The table view is narrower than the window: the side panel lies to its right.
    auto* view = AddControl<RectPanel>();
    const plat::RECT table{0, 20, 700, 500};
    view->SetRect(&table);
    // The panel joins the table view before SetUp, because SetUp already places the button within
    // the view.
    view->AddChild(panel, LINK_OWNED);
    plat::RECT window{};
    panel->GetViewRect(&window);
    // The window must be clearly wider than the table. Otherwise a button placed by the window's
    // edge could land where the view's edge puts it, and the checks below would prove nothing.
    ASSERT_GT(window.right - window.left, 700 + 55);

    SetUp(1, "hello");
    EXPECT_EQ(panel->GetPhoneButton()->GetX(), 700 - 55);
    EXPECT_EQ(panel->GetPhoneButton()->GetY(), 20 + CQrCodePanel::kButtonTop);
    EXPECT_EQ(panel->GetCard()->GetX(), 700 - 55 - 115);
    // A new rectangle moves them along at the next layout.
    const plat::RECT wider{0, 0, 740, 500};
    view->SetRect(&wider);
    panel->Relayout();
    EXPECT_EQ(panel->GetPhoneButton()->GetX(), 740 - 55);
    EXPECT_EQ(panel->GetPhoneButton()->GetY(), CQrCodePanel::kButtonTop);
}

TEST_F(QrCodePanelTest, AFailedEncodeShowsTheCardWithoutACode) {
    SetUp(1, "");
    ASSERT_NE(panel->GetCard(), nullptr);
    // An empty text can't be encoded, so there is neither a bitmap nor a picture. The toggle below
    // has to work without one.
    EXPECT_EQ(panel->GetQrPicture(), nullptr);
    EXPECT_EQ(QrResource(), nullptr);
    panel->ToggleCard();
    EXPECT_TRUE(panel->GetCard()->IsVisible());
}

TEST_F(QrCodePanelTest, ASecondSetUpReplacesTheCardAndItsCode) {
    SetUp(1, "hello");
    PictureButton* button = panel->GetPhoneButton();
    // Ids are kept instead of pointers because the second SetUp removes these objects; looking the
    // ids up afterwards is how the test sees that they are gone. The button is reused, so its
    // pointer can be compared.
    const int oldCard = panel->GetCard()->GetId();
    const int oldPicture = panel->GetQrPicture()->GetId();

    SetUp(2, std::string(200, 'w'));  // a larger version
    EXPECT_EQ(panel->GetPhoneButton(), button);
    EXPECT_EQ(panel->GetObjectById(oldCard), nullptr);
    EXPECT_EQ(panel->GetObjectById(oldPicture), nullptr);
    ASSERT_NE(panel->GetQrPicture(), nullptr);
    const ResourceEntry* res = QrResource();
    ASSERT_NE(res, nullptr);
    EXPECT_GT(res->length, 84726u);
    // The registered bytes are the new code's, and the picture was decoded from them.
    const uint8_t* bytes = res->data.get();
    ASSERT_NE(bytes, nullptr);
    // Offset 2 of a BMP holds the file size. It must agree with the length of the entry, which
    // would fail if new bytes were stored with the old length or the other way round.
    EXPECT_EQ(plat::GetLe32(bytes + 2), res->length);
    PictureView v;
    panel->GetRes(&v, "QRCode_Image", 0);
    ASSERT_NE(v.record, nullptr);
    // Offset 18 holds the width. A picture still decoded from the first code would be 168 wide and
    // differ from the larger code registered now.
    EXPECT_EQ(v.width, plat::GetLeI32(bytes + 18));

    // Only the newest card answers the button.
    panel->ToggleCard();
    EXPECT_TRUE(panel->GetCard()->IsVisible());
}

}  // namespace
