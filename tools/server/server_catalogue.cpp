// The request table of the stand-in server.
#include "tools/server/server_catalogue.h"

#include <algorithm>

namespace {

// The reply sizes are what the client reads of a success: the version words, the active
// configuration, the room settings, the game state, the safe-box records, the welfare
// configuration and the claimed amount.
constexpr CatalogueEntry kCatalogue[] = {
    {SRV_REQ_CHECK_VERSION, 0, true, 8},
    {SRV_REQ_ACTIVE_CONFIG, 0, true, kSrvActiveConfigSize},
    {SRV_REQ_ENTER_GAME, 108, true, kSrvRoomSettingsSize, 244},  // 244 with the brief
    {201220, 176, true, 0},                                      // login
    {201221, 32, false, 0},                                      // match ready
    {201160, 32, false, 0},                                      // start game
    {201165, 32, true, 0},                                       // match start game
    {201302, 32, true, 0},                                       // automatic start
    {201161, 32, false, 0},                                      // next round
    {SRV_REQ_PLAYER_LEFT, 96, false, 0},
    {SRV_REQ_LEAVE_TABLE, 96, true, 0},
    {SRV_REQ_IN_GAME_CHECK, 32, true, 0},
    {SRV_REQ_GAME_STATE_QUERY, 32, true, kSrvGameStateSize},
    {201200, 40, false, 0},  // call a player
    {201180, 36, false, 0},
    {201210, 128, false, 0},  // chat text (other form)
    {201211, 128, false, 0},  // chat text
    {201212, 84, false, 0},   // exit request
    {201213, 40, false, 0},   // exit answer
    {201020, 16, false, 0},   // round-trip statistics
    {201162, 128, false, 0},  // notification failure report
    {201230, 32, false, 0},   // player detail
    {201231, 56, false, 0},   // match sign-up
    {201232, 56, false, 0},   // match withdrawal
    {229560, 40, false, 0},   // look-card permit
    {214102, 428, false, 0},
    {214104, 428, false, 0},
    {214110, 380, false, 0},
    {201300, 32, true, 0},        // change table
    {201303, 192, true, 0},       // silver reward
    {200040, 76, true, 32},       // safe-box query
    {200043, 76, true, 24},       // safe-box challenge
    {200041, 112, true, 0},       // safe-box withdrawal
    {200042, 112, true, 0},       // safe-box deposit
    {214010, 320, true, 124},     // welfare configuration
    {214000, 104, true, 4},       // welfare claim
    {214001, 136, true, 4},       // welfare claim (second form)
    {221080, 64, true, 0, 320},   // throw cards: the head and up to 64 cards
    {223000, 56, true, 0},        // pass
    {221070, 40, true, 0},        // table option
    {229510, 20, false, 0, 276},  // game message: the head and a short payload
    {229550, 32, false, 0},       // ask to see a hand
    {401001, 80, false, 0},       // rank list
    {401003, 16, false, 0},       // sign in
    {401006, 16, false, 0},       // task reward
    {400004, 16, false, 0},
    {401008, 1072, false, 0},
    {400008, 48, false, 0},
    {400010, 2072, false, 0},  // notice texts
};

}  // namespace

int32_t CatalogueBodyLimit(const CatalogueEntry& entry) {
    constexpr int32_t kSlack = 64;
    return std::max(entry.bodySize, entry.longest) + kSlack;
}

const CatalogueEntry* FindCatalogueEntry(int32_t code) {
    for (const CatalogueEntry& entry : kCatalogue)
        if (entry.code == code) return &entry;
    return nullptr;
}
