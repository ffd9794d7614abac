// The keypad's layout, shuffle, password editing and checksum.
#include "services/num_key_pad_dlg.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "platform/sysinfo.h"
#include "side_panel/input_box.h"

namespace {

// Runs a keypad dialog whose digit keys change places, gathers up to sixteen digits and reduces
// them to a checksum. Each key and the close button send a command event to the dialog's own id,
// and OnEvent routes it to the matching handler. m_order links what a key shows to what it types,
// so captions and order have to change together. Confirm stores the checksum, signals the target
// object by name and then closes, which wipes the digits. The event carries no checksum: it stays
// in m_checksum for GetChecksum.
constexpr double kOverDialog = 0.02;
constexpr uint32_t kCaptionColor = 0x2D22;

// A generator of the keypad's own, seeded from the kernel; should the kernel fail to answer,
// the library's random device seeds it instead (never the clock).
CNumKeyPadDlg::RandomSource MakeDefaultSource() {
    uint32_t seed[8] = {};
    if (!plat::GetRandomBytes(seed, sizeof seed)) {
        std::random_device device;
        for (uint32_t& word : seed) word = device();
    }
    std::seed_seq sequence(std::begin(seed), std::end(seed));
    // The engine sits behind a shared pointer, so copies of the returned function advance one
    // common sequence instead of each replaying the same numbers from a copied state.
    auto engine = std::make_shared<std::mt19937>(sequence);
    return [engine] { return static_cast<uint32_t>((*engine)()); };
}

}  // namespace

CNumKeyPadDlg::CNumKeyPadDlg() : m_random(MakeDefaultSource()) {}

CNumKeyPadDlg::~CNumKeyPadDlg() {
    // ClearPassword is virtual, but inside the destructor the call resolves to this class's
    // version, not to an override.
    ClearPassword();
}

void CNumKeyPadDlg::SetRandomSource(RandomSource source) {
    // An empty function is replaced by the default source, so Shuffle can call m_random without a
    // test; calling an empty std::function would throw.
    m_random = source ? std::move(source) : MakeDefaultSource();
}

int CNumKeyPadDlg::Create(int32_t challenge) {
    SetName("NumKeyPadDlg");
    m_challenge = challenge;
    PictureView frame, fill;
    GetRes(&frame, "系统信息框模板", 0);
    GetRes(&fill, "系统信息框模板", 1);
    // The frame has to exist before CreateDisplay and CreateKeys, which take their positions from
    // its canvases and return without building anything when those are null.
    if (!CreateWithFillPicture(&frame, &fill, 190, 180)) return 0;
    SetTitle("请输入保护密码");
    CreateDisplay();
    CreateKeys();
    return 1;
}

void CNumKeyPadDlg::DrawTitle() {
    CanvasEntity* title = GetTitleCanvas();
    if (!title) return;
    title->Clear();
    title->SetFont(12, 400, "宋体");
    title->DrawTextAt(5, 6, GetTitle().c_str());
    title->Invalidate();
}

void CNumKeyPadDlg::CreateDisplay() {
    CanvasEntity* client = GetClientCanvas();
    if (!client || m_display) return;
    m_display = new CInputBox;
    AddObject(m_display);
    m_display->SetSize(166, 32);
    m_display->SetMaxLength(kMaxDigits);
    // The low style bits cleared: nothing typed reaches the box (digits come only from the
    // shuffled keys), nothing pasted, no bold; it only ever holds stars.
    m_display->SetEditStyle(m_display->GetEditStyle() & ~uint32_t(7));
    // MoveTo takes the centre, so half the size is added to the 12-pixel margin: with the client's
    // left edge at 100, x is 100 + 12 + 83 = 195.
    m_display->MoveTo(client->GetLeft() + 12 + 166 / 2.0, client->GetTop() + 12 + 32 / 2.0);
    m_display->SetZ(GetZ() + kOverDialog);
    m_display->SetTopmost();
    AddChild(m_display, LINK_PART);
    m_display->SetFocus();
}

// Makes one button whose click comes back to this dialog as `code` with `param1`. x and y are the
// button's centre, and the z offset lifts it just above the dialog.
PictureButton* CNumKeyPadDlg::AddKey(int32_t code, intptr_t param1, double x, double y) {
    PictureView v;
    GetRes(&v, "系统通知框_按钮", 0);
    auto* button = new PictureButton;
    AddObject(button);
    EventRecord click;
    MakeEventRecord(&click, GetId(), code, param1, 0);
    button->Create(&v, &click, 0, 0);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->SetTopmost();  // over the frame, which is topmost
    button->MoveTo(x, y);
    button->SetZ(GetZ() + kOverDialog);
    button->Show();
    AddChild(button, LINK_PART);
    return button;
}

void CNumKeyPadDlg::CreateKeys() {
    CanvasEntity* client = GetClientCanvas();
    CanvasEntity* frame = GetFrameCanvas();
    // A filled first slot means the keys were built before; a second call then adds nothing.
    if (!client || !frame || m_keys[0]) return;
    PictureView close;
    GetRes(&close, "系统信息框_关闭", 0);
    // The close button's centre comes from its own picture's size, which leaves 7 pixels to the
    // frame's right edge and 1 to its top. AddKey gives it the ordinary key picture, replaced just
    // below.
    m_close = AddKey(CMD_KEYPAD_CLOSE, 0, frame->GetRight() - 7 - close.width / 2.0,
                     frame->GetTop() + 1 + close.height / 2.0);
    if (m_close) m_close->SetPicture(&close, true);
    for (int i = 0; i < kKeys; ++i) {
        const int32_t code = i < 10    ? CMD_KEYPAD_DIGIT
                             : i == 10 ? CMD_KEYPAD_BACKSPACE
                                       : CMD_KEYPAD_CONFIRM;
        // Four keys to a row: key 6 falls in column 2 of row 1, at left + 117 and top + 112. A
        // digit key sends its position, not its digit, so a shuffle need not touch the click
        // records.
        m_keys[i] = AddKey(code, i < 10 ? i : 0, client->GetLeft() + 29 + 44 * (i % 4),
                           client->GetTop() + 71 + 41 * (i / 4));
        m_keys[i]->SetSize(34, 30);
    }
    for (int i = 0; i < 10; ++i) {
        char digit[4];
        std::snprintf(digit, sizeof digit, "%d", m_order[i]);
        CaptionKey(i, digit);
    }
    CaptionKey(10, "←");
    CaptionKey(11, "确定");
}

void CNumKeyPadDlg::CaptionKey(int index, const char* text) {
    PictureButton* key = m_keys[index];
    if (!key) return;
    m_captions[index] = text;
    // The overlay is emptied before the new caption is set, because Shuffle calls this again on
    // keys that already carry a digit.
    if (CanvasEntity* overlay = key->GetOverlay()) overlay->Clear();
    key->SetCaption(text, kCaptionColor, index == 11 ? 14 : 18);
}

void CNumKeyPadDlg::Shuffle() {
    // With a key still missing nothing is shuffled, so m_order cannot drift away from the captions
    // on show.
    for (PictureButton* key : m_keys)
        if (!key) return;
    for (int i = 0; i < 10; ++i) {
        const int r = static_cast<int>(m_random() % 10);
        // Only swaps are made, so m_order stays a permutation and each digit sits on exactly one
        // key. From 0 to 9 in order, a first r of 7 puts 7 on key 0 and 0 on key 7. Later shuffles
        // start from the order the last one left.
        std::swap(m_order[i], m_order[r]);
    }
    for (int i = 0; i < 10; ++i) {
        char digit[4];
        std::snprintf(digit, sizeof digit, "%d", m_order[i]);
        CaptionKey(i, digit);
    }
}

void CNumKeyPadDlg::Show() {
    // The keys get their new captions before the dialog appears, so the previous layout is not
    // shown first.
    Shuffle();
    DialogFrame::Show();
}

void CNumKeyPadDlg::MoveTo(double x, double y) {
    DialogFrame::MoveTo(x, y);
}

int CNumKeyPadDlg::GetPasswordLength() const {
    return static_cast<int>(strnlen(m_password, sizeof m_password));
}

void CNumKeyPadDlg::RedrawDisplay() {
    if (!m_display) return;
    m_display->Clear();
    // The display is built from the length alone; the digits themselves are not handed to the box.
    const std::string stars(size_t(GetPasswordLength()), '*');
    if (!stars.empty()) m_display->SetText(stars.c_str());
    m_display->Invalidate();
}

// `index` is the key's position. If m_order[3] is 8, pressing key 3 stores '8'. Once sixteen
// digits are held, further presses change nothing.
void CNumKeyPadDlg::OnDigit(int index) {
    if (index < 0 || index > 9 || !m_display) return;
    const int length = GetPasswordLength();
    if (length < kMaxDigits) {
        m_password[length] = static_cast<char>('0' + m_order[index]);
        // The last accepted digit goes to index 15 and its terminator to index 16, within the
        // 20-byte buffer.
        m_password[length + 1] = '\0';
    }
    RedrawDisplay();
}

void CNumKeyPadDlg::OnBackspace() {
    const int length = GetPasswordLength();
    // On an empty password there is no last digit to cut, and index -1 must not be written.
    if (length >= 1 && length <= kMaxDigits) m_password[length - 1] = '\0';
    RedrawDisplay();
}

void CNumKeyPadDlg::ClearPassword() {
    // volatile so that the wipe of a buffer about to die is not optimised away
    volatile char* bytes = m_password;
    // The whole buffer is zeroed, since a terminator in the first byte alone would leave the later
    // digits in memory.
    for (size_t i = 0; i < sizeof m_password; ++i) bytes[i] = 0;
    if (m_display) {
        m_display->Clear();
        m_display->Invalidate();
    }
}

// For "1234567890" and challenge 56789 the groups are 1234, 5678 and 90, and the challenge gives 5
// and 6789, in all 13796. A short last group counts as its own number, 90 and not 9000. A null
// password counts as empty and leaves only the challenge's halves.
int32_t CNumKeyPadDlg::ComputeChecksum(const char* password, int32_t challenge) {
    const size_t length = password ? strnlen(password, kMaxDigits) : 0;
    uint32_t sum = 0;  // wraps as the 32-bit signed sum would, without overflow faults
    size_t pos = 0;
    for (int group = 0; group < 4 && pos < length; ++group) {
        const size_t take = length - pos > 4 ? 4 : length - pos;
        int32_t value = 0;
        for (size_t i = 0; i < take; ++i) value = value * 10 + (password[pos + i] - '0');
        sum += static_cast<uint32_t>(value);
        pos += take;
    }
    sum += static_cast<uint32_t>(challenge / 10000);
    // Division and remainder both truncate toward zero, so a negative challenge gives two negative
    // halves: -12345 becomes -1 and -2345, and the unsigned wrap subtracts them.
    sum += static_cast<uint32_t>(challenge % 10000);
    return static_cast<int32_t>(sum);
}

void CNumKeyPadDlg::ShowNotice(const std::string& text) {
    if (CGameApp* app = GetGameApp())
        app->ShowMessageBox(text, nullptr, nullptr, 10, 48, "pnf打牌");
}

bool CNumKeyPadDlg::TakeChecksum() {
    const int length = GetPasswordLength();
    // A refused length leaves m_checksum at its earlier value, so only a true answer means it
    // belongs to the current digits.
    if (length < kMinDigits || length > kMaxDigits) {
        char text[96];
        std::snprintf(text, sizeof text, "保护密码至少要有%d位,不能超过%d位。", kMinDigits,
                      kMaxDigits);
        ShowNotice(text);
        return false;
    }
    m_checksum = ComputeChecksum(m_password, m_challenge);
    return true;
}

void CNumKeyPadDlg::SendToNamed(const char* name, int32_t code, intptr_t param1) {
    EntityBase* target = FindObject(name);
    // If no object has that name the command is dropped without a notice.
    if (!target) return;
    EventRecord event;
    MakeEventRecord(&event, target->GetId(), code, param1, 0);
    SendEvent(&event);
}

void CNumKeyPadDlg::OnConfirm() {
    // On a refusal the keypad stays open with its digits kept, so the user can go on typing.
    if (!TakeChecksum()) return;
    if (m_target == KEYPAD_TO_TAKE_DIALOG)
        SendToNamed("TakeDepositDlg", CMD_TAKE_DEPOSIT_WITHDRAW, 0);
    else if (m_target == KEYPAD_TO_INPUT_BAR)
        SendToNamed("InputBar", CMD_INPUT_BAR_KEYPAD_DONE, 0);
    // Closing comes after the event is sent and happens for every target value, including one that
    // matches neither branch.
    Close();
}

void CNumKeyPadDlg::Close() {
    ClearPassword();  // the checksum is all that is kept
    Hide();
    Invalidate();
}

int CNumKeyPadDlg::OnEvent(EventRecord* event) {
    // Commands addressed to another id are not acted on here. Whether handled or not, the event
    // then goes on to the base class.
    if (event && event->targetId == GetId()) {
        switch (event->code) {
            case CMD_KEYPAD_DIGIT:
                OnDigit(static_cast<int>(event->param1));
                break;
            case CMD_KEYPAD_BACKSPACE:
                OnBackspace();
                break;
            case CMD_KEYPAD_CONFIRM:
                OnConfirm();
                break;
            case CMD_KEYPAD_CLOSE:
                Close();
                break;
            default:
                break;
        }
    }
    return DialogFrame::OnEvent(event);
}
