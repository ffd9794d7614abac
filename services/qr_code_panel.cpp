// The phone button, the card and its QR picture.
#include "services/qr_code_panel.h"

#include <cstring>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_record.h"
#include "engine/rect_panel.h"
#include "engine/resource_module.h"
#include "engine_ui/picture_button.h"
#include "services/panel_parts.h"
#include "services/qr_picture.h"

namespace {

constexpr char kQrResource[] = "QRCode_Image.bmp";
constexpr char kQrPicture[] = "QRCode_Image";
constexpr double kButtonZ = 60000, kCardZ = 60200;

}  // namespace

int CQrCodePanel::OnCreate() {
    m_button = nullptr;
    m_card = nullptr;
    m_close = nullptr;
    m_qrPicture = nullptr;
    SetName("module_erweima");
    return 1;
}

void CQrCodePanel::RemoveCard() {
    // The picture and the close button are the card's owned children and go with it; the
    // decoded picture is dropped too, so the next code is decoded from its own bytes.
    if (m_card) RemoveObject(m_card, false);
    m_card = nullptr;
    m_close = nullptr;
    m_qrPicture = nullptr;
    UnloadRes(kQrPicture, false);
}

bool CQrCodePanel::MakeQrPicture(const std::string& text) {
    const std::vector<uint8_t> bmp = MakeQrBmp(text);
    ResourceModule* resources = GetResourceModule();
    if (bmp.empty() || !resources) return false;
    // The module owns the block while it is registered; a block registered before under the
    // same name is freed once this one has taken its place.
    auto* block = new uint8_t[bmp.size()];
    std::memcpy(block, bmp.data(), bmp.size());
    resources->AddMemoryResource(kQrResource, block, uint32_t(bmp.size()));
    return true;
}

void CQrCodePanel::SetUp(const uint8_t* record, size_t length) {
    QrCodeRecord r;
    if (!ReadQrCodeRecord(record, length, &r) || r.show <= 0) return;

    if (!m_button) {
        m_button = MakePanelButton(this, "手机二维码_按钮", CMD_QR_PHONE_BUTTON, kButtonZ);
        m_button->SetSound(1, "SndTouchButton");
        m_button->SetSound(2, "SndHitButton");
        m_button->SetHandCursor(1);
    }

    RemoveCard();
    m_card = CreateCanvas(kCardWidth, kCardHeight, 0xff00ff);
    if (!m_card) return;
    m_card->SetTopmost();
    m_card->SetZ(kCardZ);
    PictureView corner;
    GetRes(&corner, "手机二维码_右上角", 0);
    if (corner.record) m_card->DrawPicture(&corner, 0, 0, kCardWidth, kCardHeight, 0, 1.0);
    m_card->Hide();

    m_close = MakePanelButton(this, "手机二维码_关闭", CMD_QR_CARD_CLOSE, kCardZ + 1);
    m_card->AddChild(m_close, LINK_PART);

    if (MakeQrPicture(r.text)) {
        PictureView qr;
        GetRes(&qr, kQrPicture, 0);
        if (qr.record && (m_qrPicture = CreatePicture(&qr))) {
            m_qrPicture->Resize(kQrSide, kQrSide);
            m_qrPicture->Hide();
            m_qrPicture->SetZ(kCardZ + 1);
            m_card->AddChild(m_qrPicture, LINK_PART);
        }
    }
    Relayout();
}

void CQrCodePanel::Relayout() {
    if (!m_button) return;
    // The table view's rectangle: the view holding the panel keeps its place in its layout
    // rectangle, and its right edge is not the window's (the side panel lies beyond it).
    plat::RECT r{};
    if (const auto* view = dynamic_cast<const RectPanel*>(GetParent()))
        view->GetRect(&r);
    else
        GetViewRect(&r);
    // Below the table's exchange button (30 high, centred 40 under the top), not over it.
    const int bx = (r.right - r.left) - 55, by = r.top + kButtonTop;
    m_button->MoveTo(bx, by);
    m_button->Show();
    m_button->Invalidate();
    if (!m_card) return;
    const int cx = bx - 115, cy = by + 140;
    m_card->MoveTo(cx, cy);
    if (m_close) m_close->MoveTo(cx + 73, cy - 113);
    if (m_qrPicture) m_qrPicture->MoveTo(cx - 3, cy - 40);
}

void CQrCodePanel::ToggleCard() {
    if (!m_card) return;
    if (m_card->IsVisible())
        m_card->Hide();
    else
        m_card->Show();
    m_card->Invalidate();
}

int CQrCodePanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_QR_PHONE_BUTTON:
            ToggleCard();
            return 1;
        case CMD_QR_CARD_CLOSE:
            if (m_card) {
                m_card->Hide();
                m_card->Invalidate();
            }
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}
