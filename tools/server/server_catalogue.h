// What the stand-in server knows of each request the client's framework sends: its body size
// (the shortest it takes), whether the client waits, and the reply it gives when no script
// says otherwise. Waited codes it does not know are answered 10000 (not supported) at once.
#pragma once
#include <cstdint>

// Codes the server treats specially.
constexpr int32_t SRV_REQ_CHECK_VERSION = 201001;
constexpr int32_t SRV_REQ_ACTIVE_CONFIG = 201308;
constexpr int32_t SRV_REQ_ENTER_GAME = 200110;
constexpr int32_t SRV_REQ_PLAYER_LEFT = 201120;
constexpr int32_t SRV_REQ_LEAVE_TABLE = 201125;
constexpr int32_t SRV_REQ_IN_GAME_CHECK = 201130;
constexpr int32_t SRV_REQ_GAME_STATE_QUERY = 201140;
constexpr int32_t SRV_REQ_LOGIN = 201220;
constexpr int32_t SRV_REQ_MATCH_READY = 201221;
constexpr int32_t SRV_REQ_MATCH_SIGN_UP = 201231;
constexpr int32_t SRV_REQ_MATCH_WITHDRAW = 201232;

// Results the server gives.
constexpr int32_t SRV_ERR_SUCCESS = 10;
constexpr int32_t SRV_ERR_BAD_PARAM = 1011;
constexpr int32_t SRV_ERR_UNSUPPORTED = 10000;
constexpr int32_t SRV_ERR_IN_GAME = 210030;
constexpr int32_t SRV_ERR_ENTER_FAILED = 210060;
constexpr int32_t SRV_ERR_ENTER_OK_1 = 210200;
constexpr int32_t SRV_ERR_ENTER_OK_2 = 210210;  // re-entry into a running game: its state

// Record sizes of the replies.
constexpr int kSrvActiveConfigSize = 1104;
constexpr int kSrvRoomSettingsSize = 244;
constexpr int kSrvGameStateSize = 4084;
constexpr int kSrvRoomSettingsIdleOffset = 56;
constexpr int32_t kSrvIdleTimeoutSeconds = 60;
constexpr int kSrvLastWeekRankSize = 192;  // words to byte 56, the rank text at byte 160
constexpr int kSrvPlayerDetailSize = 160;
constexpr int kSrvRankLineSize = 96;  // words to byte 28, the name at byte 64
constexpr int32_t kSrvNoticeVersion = 1;
constexpr int kSrvRankListSize = 1072;  // 10 + 10 entries of 52 bytes from 16, own words at 1056
constexpr int kSrvRankEntrySize = 52;   // user, name (32), rank, value, level (16 bits)
// Sign-in: the days every user has signed in a row before today, and its reward.
constexpr int32_t kSrvSignInDays = 3;
constexpr int32_t kSrvSignInSilver = 100, kSrvSignInExperience = 10;
// The phone QR-code panel's text (211920: show word, then the text and its zero).
constexpr char kSrvQrCodeText[] = "http://hallpay.test/m/qsjp";

// The version the server speaks: the client's own.
constexpr int32_t kSrvVersionMajor = 4;
constexpr int32_t kSrvVersionMinor = 4;

struct CatalogueEntry {
    int32_t code;
    int32_t bodySize;     // the shortest body taken
    bool waited;          // the client waits for the reply
    int32_t replySize;    // bytes of the default success reply (zeros unless built)
    int32_t longest = 0;  // the longest body the client sends, when more than bodySize
};

// The catalogue entry of a code, null when the server does not know it.
const CatalogueEntry* FindCatalogueEntry(int32_t code);
// The longest body taken for the code: the longest the client sends and a little slack; a
// longer one is refused and never kept.
int32_t CatalogueBodyLimit(const CatalogueEntry& entry);
