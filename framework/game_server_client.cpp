// The request client's connection, its request contract, time-outs and result texts.
#include "framework/game_server_client.h"

#include <cstring>

#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/request_codes.h"
#include "net/ozt_cipher.h"
#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// Holds the connection and the single request path that the operations of the class run through.
// InitCipherKey has to succeed before Connect, because m_cipherReady starts at 0, and the proxy
// settings and the notify thread matter to the next Connect, not to an open connection.
// SendRequest wraps a body in a record, waits as long as GetRequestTimeout allows and splits the
// answer into a result, a copy of the bytes and a text. It also feeds the round-trip counters,
// which the statistics report reads and resets.
constexpr int kConnectSeconds = 10;
constexpr uint32_t kGreetingWaitMs = 10000;

struct CodeText {
    int32_t code;
    const char* text;
};

// Linear search in which the first entry with the code wins, so a second entry for the same code
// would have no effect. Without a match the text keeps what the caller had in it, and false lets
// the caller choose a fallback.
bool FindText(const CodeText* table, size_t n, int32_t code, std::string& text) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) {
            text = table[i].text;
            return true;
        }
    return false;
}

// Copies at most size - 1 bytes of text into a zeroed field, cut on a character boundary.
void CopyField(char* field, size_t size, const std::string& text) {
    plat::SetFieldText(field, size, text);
}

const CodeText kResultTexts[] = {
    {ERR_NOT_FOUND, "对象不存在。"},
    {ERR_EXISTS, "对象已存在。"},
    {ERR_FAILED, "请求处理失败。"},
    {ERR_UNSUPPORTED, "不支持的请求。"},
    {ERR_AUTH_FAILED, "用户认证失败。"},
    {ERR_NOT_READY_TO_WATCH, "游戏还没有准备好,请稍候再旁观。"},
    {ERR_NO_WATCH_SEAT, "没有空余的旁观位置。"},
    {ERR_ENTER_FAILED, "进入游戏失败，请重新开始。"},
    {ERR_ENTER_FAILED_2, "进入游戏失败，请重新开始。"},
    {ERR_ENTER_FAILED_3, "进入游戏失败，请重新开始。"},
    {ERR_ENTER_FAILED_4, "进入游戏失败，请重新开始。"},
};

// The wording differs by table: ERR_SESSION_LOST asks for a new hall login here, while the account
// table reports a lost connection. ERR_FAILED has no entry, so GetSafeBoxResultText answers it
// with its general failure text.
const CodeText kSafeBoxTexts[] = {
    {ERR_NOT_YET_SUPPORTED, "该功能暂不支持。"},
    {ERR_MAINTENANCE, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {ERR_SESSION_LOST, "请求失败，请您重新登录大厅进行身份验证。"},
    {ERR_REAUTH, "请求失败，请您重新登录大厅进行身份验证。"},
    {ERR_PASSWORD_LENGTH, "密码位数不正确。"},
    {ERR_LOGIN_HALL_FIRST, "请先登录游戏大厅。"},
    {ERR_ROOM_CLOSED, "对不起，此房间已关闭，请到别的房间。"},
    {ERR_ROOM_TEMP_CLOSED, "该房间暂时关闭，请换一个房间。"},
    {ERR_ROOM_NOT_OPEN, "房间未开放。"},
    {ERR_SERVER_BUSY, "服务器繁忙！"},
    {ERR_ACCOUNT_DISABLED, "帐户已被禁用，请与管理员联系。"},
};

const CodeText kAccountTexts[] = {
    {ERR_NOT_FOUND, "对象不存在。"},
    {ERR_EXISTS, "对象已存在。"},
    {ERR_FAILED, "请求处理失败。"},
    {ERR_BAD_PARAM, "无效的参数。"},
    {ERR_BAD_PASSWORD, "密码错误。"},
    {ERR_UNSUPPORTED, "不支持的请求。"},
    {ERR_NOT_YET_SUPPORTED, "该功能暂不支持。"},
    {ERR_MAINTENANCE, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {ERR_PASSWORD_TOO_SIMPLE, "密码太简单，容易被盗号，请换一个密码。"},
    {ERR_SESSION_LOST, "与服务器连接已经断开。"},
    {ERR_REAUTH, "请求失败，请您重新登录大厅进行身份验证。"},
    {ERR_NO_PERMISSION, "没有许可！"},
    {ERR_PASSWORD_LENGTH, "密码位数不正确。"},
    {ERR_LOGIN_HALL_FIRST, "请先登录游戏大厅。"},
    {ERR_ROOM_CLOSED, "对不起，此房间已关闭，请到别的房间。"},
    {ERR_USERNAME_LENGTH, "用户名位数不正确。"},
    {ERR_ROOM_TEMP_CLOSED, "该房间暂时关闭，请换一个房间。"},
    {ERR_BAD_ID_NUMBER, "身份证号码无效，请准确输入您本人的身份证号码。"},
    {ERR_BAD_REAL_NAME, "真实姓名无效，请准确输入您本人的真实姓名。"},
    {ERR_ROOM_NOT_OPEN, "房间未开放。"},
    {ERR_SERVER_BUSY, "服务器繁忙！"},
    {ERR_ACCOUNT_DISABLED, "帐户已被禁用，请与管理员联系。"},
};

}  // namespace

CGameServerClient::CGameServerClient() : CGameChannelSocket(nullptr, 0, 0, 0) {}

// Inside a destructor the virtual call resolves to this class's Disconnect, so an override in a
// derived class does not run here.
CGameServerClient::~CGameServerClient() {
    Disconnect();
    std::memset(m_proxyPassword, 0, sizeof m_proxyPassword);
}

// Any SelectKey answer other than 1 counts as not ready. The flag is rewritten on each call, so a
// later call that fails makes the next Connect refuse.
int CGameServerClient::InitCipherKey() {
    // The channel logs a missing block by its setting.
    m_cipherReady = SelectKey(kGameChannelKeyBlock, XF_AES, 0) == 1 ? 1 : 0;
    return m_cipherReady;
}

void CGameServerClient::Disconnect() {
    m_proxy.Close();
    Close();
}

// An existing connection is closed first, so a failed attempt leaves the client disconnected.
// *proxyFailed is written on a proxy failure and not otherwise; the caller has to set it to 0
// beforehand to tell the cases apart.
int CGameServerClient::Connect(const char* firstText, const char* host, int port,
                               int* proxyFailed) {
    WaitCursor cursor;
    Close();
    // Without the channel key every request would go out in the clear: no connection then.
    if (!m_cipherReady) {
        OztLog("no connection to the game server without [GameChannel] Block%d of keys.ini",
               kGameChannelKeyBlock);
        return 0;
    }
    const char* greeting = GetGameChannelGreeting();
    const int greetingLength = GetGameChannelGreetingLength() + 1;
    int connected;
    if (m_useProxy) {
        if (!m_proxy.ConnectThroughProxy(host, uint16_t(port), m_proxyKind, m_proxyHost,
                                         uint16_t(m_proxyPort), m_proxyUser, m_proxyPassword,
                                         kConnectSeconds, 1)) {
            if (proxyFailed) *proxyFailed = 1;
            return 0;
        }
        // The proxy connector has already reached the host, so its socket is detached and given to
        // the channel, which goes on with the same greeting and notify thread as a direct
        // connection.
        connected = Attach(m_proxy.Detach(), 0, m_notifyThread, 0, greeting, greetingLength,
                           kGreetingWaitMs, host, uint16_t(port), kConnectSeconds);
    } else {
        connected =
            CGameChannelSocket::Connect(host, uint16_t(port), kConnectSeconds, 0, m_notifyThread, 0,
                                        greeting, greetingLength, kGreetingWaitMs, 0);
    }
    // Port, host and first text change on success alone; after a failed attempt the getters still
    // name the last connection that worked.
    if (connected) {
        m_port = port;
        CopyField(m_firstText, sizeof m_firstText, firstText ? firstText : "");
        CopyField(m_host, sizeof m_host, host ? host : "");
    }
    return connected;
}

// A missing Need entry gives 0, a direct connection. The values are read into members and used by
// the next Connect.
void CGameServerClient::LoadProxySettings(const std::string& iniPath) {
    const char* path = iniPath.c_str();
    m_useProxy = plat::GetPrivateProfileInt("PROXY", "Need", 0, path);
    m_proxyPort = plat::GetPrivateProfileInt("PROXY", "Port", 1080, path);
    m_proxyKind = plat::GetPrivateProfileInt("PROXY", "Sock", 3, path);
    plat::GetPrivateProfileString("PROXY", "Host", "", m_proxyHost, sizeof m_proxyHost, path);
    plat::GetPrivateProfileString("PROXY", "User", "", m_proxyUser, sizeof m_proxyUser, path);
    plat::GetPrivateProfileString("PROXY", "pwd", "", m_proxyPassword, sizeof m_proxyPassword,
                                  path);
}

int CGameServerClient::SendRequest(std::string& text, int32_t code, const void* data,
                                   int32_t length, int32_t& result, std::vector<uint8_t>* reply,
                                   int wait) {
    WaitCursor cursor;
    if (reply) reply->clear();
    if (!IsConnected()) {
        result = ERR_DISCONNECTED;
        text = "与服务器连接断开。";
        return 0;
    }
    RequestRecord request;
    request.head.requestId = code;
    request.dataLength = data ? length : 0;
    request.data = static_cast<uint8_t*>(const_cast<void*>(data));
    ConnectionHead head;
    head.socket = int32_t(GetSocket());
    head.replyWanted = wait;
    head.connectionId = GetConnectionId();
    // The table is in seconds and the channel call takes milliseconds: a default code gives 10 *
    // 1000 = 10000.
    const uint32_t timeoutMs = uint32_t(GetRequestTimeout(code)) * 1000;
    const uint32_t start = plat::GetTickCount();
    RequestRecord answer;
    int timedOut = 0;
    // This is the inherited overload taking records. When it fails without a time-out, result is
    // left untouched, so callers start it at a known value.
    if (!SendRequest(head, request, &answer, &timedOut, timeoutMs, 0, 0, 0, nullptr, 0)) {
        if (timedOut) {
            result = ERR_TIMEOUT;
            text = "请求处理超时。";
        } else {
            text = "请求发送失败。";
        }
        return 0;
    }
    // Without a wait there is no answer to read: 1 then means the request was sent, and result and
    // text stay as the caller passed them.
    if (wait != 1) return 1;

    // Unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFF00 and now
    // 0x00000100 give 0x200, or 512 ms.
    const uint32_t elapsed = plat::GetTickCount() - start;
    ++m_statCount;
    m_statTotalMs += elapsed;
    if (elapsed > m_statLargestMs) m_statLargestMs = elapsed;
    result = answer.head.requestId;
    if (result == ERR_SERVER_TEXT) {
        text = ReadServerText(answer.data, size_t(answer.dataLength));
        FreeRequestData(&answer);
        return 0;
    }
    // The bytes are copied before FreeRequestData releases the answer, so the caller's vector does
    // not depend on the record.
    if (reply && answer.dataLength > 0) reply->assign(answer.data, answer.data + answer.dataLength);
    FreeRequestData(&answer);
    GetResultText(text, result);
    return 1;
}

// The wait blocks the calling code for up to this many seconds. A new request code gets 10 unless
// it is given a case here.
int CGameServerClient::GetRequestTimeout(int32_t code) {
    switch (code) {
        case REQ_ENTER_GAME:
        case REQ_LOGIN:
        case REQ_WELFARE_CLAIM:
        case REQ_WELFARE_CLAIM_2:
        case REQ_WELFARE_CONFIG:
            return 30;
        case REQ_CHECK_VERSION:
            return 15;
        case REQ_IN_GAME_CHECK:
            return 5;
        default:
            return 10;
    }
}

void CGameServerClient::GetResultText(std::string& text, int32_t code) {
    FindText(kResultTexts, std::size(kResultTexts), code, text);
}

void CGameServerClient::GetSafeBoxResultText(std::string& text, int32_t code) {
    if (!FindText(kSafeBoxTexts, std::size(kSafeBoxTexts), code, text)) text = "操作失败！";
}

void CGameServerClient::GetAccountResultText(std::string& text, int32_t code) {
    FindText(kAccountTexts, std::size(kAccountTexts), code, text);
}

CGameApp* CGameServerClient::GetApp() {
    return GetGameApp();
}

// A separate flag marks the read, so an empty id is not fetched again either. The reference points
// to the member and lasts as long as the client.
const std::string& CGameServerClient::GetMachineId() {
    if (!m_machineIdRead) {
        m_machineId = GetMachineID();
        m_machineIdRead = true;
    }
    return m_machineId;
}
