// The phone QR-code panel of the table view ("module_erweima"): a phone button at the view's top
// right that opens and closes a card with a QR code the client makes from the text the server
// sends (notification 211920). The code is a BMP in memory registered as "QRCode_Image.bmp";
// nothing is written to disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"

class CanvasEntity;
class PictureButton;

enum : int32_t {
    CMD_QR_PHONE_BUTTON = 80000106,
    CMD_QR_CARD_CLOSE = 80000107,
};

class CQrCodePanel : public AttachableObject {
public:
    static constexpr int kCardWidth = 190, kCardHeight = 284;
    static constexpr int kQrSide = 112;
    // The phone button's centre below the view's top.
    static constexpr int kButtonTop = 83;

    CQrCodePanel() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    // Places the phone button at the view's top right and the card below it.
    virtual void Relayout();

    // Builds the button once and a new card with a new code on each record whose show word is
    // above 0; an earlier card and its picture go first. Other records change nothing.
    void SetUp(const uint8_t* record, size_t length);
    // Registers the code of `text` as "QRCode_Image.bmp"; false, registering nothing, when the
    // encoder fails.
    bool MakeQrPicture(const std::string& text);
    void ToggleCard();

    PictureButton* GetPhoneButton() const { return m_button; }
    CanvasEntity* GetCard() const { return m_card; }
    PictureButton* GetCloseButton() const { return m_close; }
    EntityBase* GetQrPicture() const { return m_qrPicture; }

private:
    void RemoveCard();

    PictureButton* m_button = nullptr;
    CanvasEntity* m_card = nullptr;
    PictureButton* m_close = nullptr;
    EntityBase* m_qrPicture = nullptr;
};
