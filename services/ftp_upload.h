// Uploads one file by FTP on a thread of its own and hands the job back to a window:
//     StartFtpUpload(path, host, "/replays/", name, user, password, hwnd, WM_MY_UPLOADED);
//     ... case WM_MY_UPLOADED: std::unique_ptr<FtpUploadJob> job(
//             reinterpret_cast<FtpUploadJob*>(wParam));  // lParam: 1 stored, 0 failed
// Without a window the thread frees the job itself. The host, user and password are settings
// of the caller; nothing is built in.
#pragma once
#include <cstdint>

#include "platform/window.h"

struct FtpUploadJob {
    plat::HWND window = 0;
    plat::UINT message = 0;
    int done = 0;
    char host[64] = {};
    char remoteFolder[260] = {};
    char remoteName[260] = {};
    char localPath[260] = {};
    // Wiped once the server has seen them, before the job goes back.
    char user[32] = {};
    char password[32] = {};
};

// The remote file is the folder followed by the name, as given. Answers 1 when the thread has
// started, 0 when a text does not fit its field (with its terminator) or no thread can start;
// then no message comes.
int StartFtpUpload(const char* localPath, const char* host, const char* remoteFolder,
                   const char* remoteName, const char* user, const char* password,
                   plat::HWND window, plat::UINT message);

// The upload itself, on the calling thread: 1 when the file was stored.
int FtpUploadFile(FtpUploadJob* job);
