// CCardGameApp: the application layer shared by card games, between the framework's CGameApp
// and the game's own application. Every start it registers the replay file type (".kqrep",
// opened by the hall's replayer); a command line naming an existing ".kqrep" file switches the
// program into replay mode, which is offline; a lost game connection outside offline mode
// resets the table, marks the program to restart and tells the user.
//
// The open command of the replay type quotes both the program and the file ("\"%s\" \"%1\""),
// so a hall folder or a replay path with a blank stays one argument.
#pragma once
#include <cstdint>
#include <string>

#include "framework/game_app.h"

class CCardGameApp : public CGameApp {
public:
    CCardGameApp(const char* gameCode, int defaultPort, int versionMajor, int versionMinor);

    // The replay type, then the framework's start-up.
    bool InitInstance() override;
    int ExitInstance() override;

    // ".kqrep" as "KqReplay" with its icon and open command, in the hall's root folder.
    void RegisterReplayType();
    // The extension's program id, the id's description, icon and open command (the hall's
    // replayer). A key that cannot be made is skipped.
    void RegisterFileType(const std::string& extension, const std::string& programId,
                          const std::string& description, const std::string& iconPath);
    // The replayer's open command for the replay type.
    static std::string MakeOpenCommand(const std::string& program);

    // The file the command line names, stored when it exists; replay mode only when the line
    // ends in "kqrep" (exactly that case).
    virtual void CheckReplayCommandLine();
    // Offline nothing; else the table view is reset and started again, the program restarts on
    // exit and the user is told in a ten-second box.
    virtual void OnNetworkFailure();
    virtual int GetRejectLookCard() { return 0; }
    // Seconds on the clock for a turn.
    virtual int GetTurnSeconds() { return 20; }
    // The level rank given to the rules' card order.
    virtual int GetLevelRank() { return 0; }
    virtual int GetMaxHandCards() { return 64; }

    // The WAV resource from memory, when the game's sounds are on.
    void PlayGameSound(int resourceId, uint32_t flags) override;
    int IsExtraOptionBit17() override { return 0; }

    const std::string& GetReplayPath() const { return m_replayPath; }

protected:
    // Whether PlayGameSound plays: while IsSoundMuted answers 0.
    virtual bool AreGameSoundsOn() { return IsSoundMuted() == 0; }

    std::string m_replayPath;
};
