// The card-game application: the replay file type, the replay command line, the lost
// connection and the game's sounds.
#include "game/card_game_app.h"

#include "framework/common_utils.h"
#include "framework/game_view.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

// Ties a card game to the hall's replay files and to the loss of its connection. Start-up writes
// the replay type's registry keys before the framework's own initialisation runs. The command-line
// check turns the raw line into a file path, stores it for GetReplayPath and may switch replay
// mode on. A network failure outside offline mode restores the table first and then tells the
// user.
constexpr const char* kReplayExtension = ".kqrep";
constexpr const char* kReplayProgramId = "KqReplay";
constexpr const char* kReplayDescription = "砾川游存盘文件";
constexpr const char* kReplayIcon = "share\\Image\\common\\replayico.ico";
constexpr const char* kReplayer = "Replayer.exe";
constexpr const char* kReplaySuffix = "kqrep";
constexpr const char* kNetworkFailureText = "您的网络出现了异常，请重新登录大厅。";
constexpr int kNetworkFailureSeconds = 10;
constexpr int kNetworkFailureStyle = 48;

// The key's default value; a key that cannot be made is skipped.
void SetDefaultValue(const std::string& subKey, const std::string& value) {
    plat::HKEY key = 0;
    if (plat::RegCreateKeyEx(plat::HKEY_CLASSES_ROOT, subKey.c_str(), &key) != plat::ERROR_SUCCESS)
        return;
    // The null value name addresses the key's default value, where the shell looks for a type's
    // id, icon or command.
    plat::RegSetValueEx(key, nullptr, value);
    plat::RegCloseKey(key);
}

std::string Trim(std::string s) {
    TrimSpaces(s);
    return s;
}

}  // namespace

CCardGameApp::CCardGameApp(const char* gameCode, int defaultPort, int versionMajor,
                           int versionMinor)
    : CGameApp(gameCode, defaultPort, versionMajor, versionMinor) {}

bool CCardGameApp::InitInstance() {
    RegisterReplayType();
    return CGameApp::InitInstance();
}

int CCardGameApp::ExitInstance() {
    return CGameApp::ExitInstance();
}

// The doubled percent sign survives formatting as a literal %1, which the shell replaces with the
// file; C:\Hall\Replayer.exe becomes "C:\Hall\Replayer.exe" "%1".
std::string CCardGameApp::MakeOpenCommand(const std::string& program) {
    return FormatText("\"%s\" \"%%1\"", program.c_str());
}

void CCardGameApp::RegisterReplayType() {
    const std::string root = GetHallRootDir();
    RegisterFileType(kReplayExtension, kReplayProgramId, kReplayDescription, root + kReplayIcon);
}

void CCardGameApp::RegisterFileType(const std::string& extension, const std::string& programId,
                                    const std::string& description, const std::string& iconPath) {
    // The extension's key leads to the program id, and the description, icon and command hang
    // under that id, so the same id must be used in these calls.
    SetDefaultValue(extension, programId);
    SetDefaultValue(programId, description);
    SetDefaultValue(FormatText("%s\\DefaultIcon", programId.c_str()), iconPath);
    SetDefaultValue(FormatText("%s\\Shell\\Open\\Command", programId.c_str()),
                    MakeOpenCommand(GetHallRootDir() + kReplayer));
}

void CCardGameApp::CheckReplayCommandLine() {
    std::string line = plat::GetCommandLine();
    // Quotes become blanks so that trimming can strip them from both ends of a quoted path.
    for (char& c : line)
        if (c == '"') c = ' ';
    line = Trim(line);
    // Our command line holds the arguments alone; one that starts with the program's own path
    // (as a shell line would) drops it first.
    std::string candidate = line;
    const std::string program = plat::ProgramDir() + plat::ProgramFileName();
    if (const size_t at = line.find(program); at != std::string::npos)
        candidate = Trim(line.substr(at + program.size()));
    // With no usable file the method leaves both the stored path and the replay mode as they were.
    if (candidate.empty() || !plat::FileExists(candidate) || plat::IsDirectory(candidate)) return;
    const size_t n = std::char_traits<char>::length(kReplaySuffix);
    // The size test keeps the start position from wrapping below zero on a line shorter than the
    // five-letter suffix.
    if (line.size() >= n && line.compare(line.size() - n, n, kReplaySuffix) == 0) SetReplayMode(1);
    m_replayPath = candidate;
}

void CCardGameApp::OnNetworkFailure() {
    if (IsOfflineMode()) return;
    // The cast gives null for a missing view or one of another class; the restart mark and the
    // message still follow.
    if (auto* view = dynamic_cast<CGameView*>(GetGameView())) {
        view->ResetTable();
        view->OnGameStart();
    }
    SetRestartOnExit(1);
    ShowMessageBox2(kNetworkFailureText, kNetworkFailureSeconds, kNetworkFailureStyle, "");
}

void CCardGameApp::PlayGameSound(int resourceId, uint32_t flags) {
    if (!AreGameSoundsOn()) return;
    PlaySoundResource(resourceId, flags);
}
