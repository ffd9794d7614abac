// The upload job: texts copied whole into their fields or not at all, the transfer through
// plat::FtpPutFile on port 21, and one owner for the job at every moment (this thread until
// the post succeeds, then the window).
#include "services/ftp_upload.h"

#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "platform/http.h"

namespace {

constexpr int kFtpPort = 21;

template <size_t N>
bool CopyField(char (&field)[N], const char* text) {
    if (!text) text = "";
    const size_t len = std::strlen(text);
    if (len >= N) return false;
    std::memcpy(field, text, len + 1);
    return true;
}

void FtpUploadThread(std::unique_ptr<FtpUploadJob> job) {
    const int result = FtpUploadFile(job.get());
    job->done = 1;
    if (!job->window) return;
    FtpUploadJob* raw = job.get();
    if (plat::PostMessage(raw->window, raw->message, reinterpret_cast<plat::WPARAM>(raw), result))
        job.release();  // the window frees it
}

}  // namespace

int FtpUploadFile(FtpUploadJob* job) {
    if (!job) return 0;
    const std::string remote = std::string(job->remoteFolder) + job->remoteName;
    const int result =
        plat::FtpPutFile(job->host, kFtpPort, job->user, job->password, job->localPath, remote);
    std::memset(job->user, 0, sizeof job->user);
    std::memset(job->password, 0, sizeof job->password);
    return result;
}

int StartFtpUpload(const char* localPath, const char* host, const char* remoteFolder,
                   const char* remoteName, const char* user, const char* password,
                   plat::HWND window, plat::UINT message) {
    auto job = std::make_unique<FtpUploadJob>();
    job->window = window;
    job->message = message;
    if (!CopyField(job->host, host) || !CopyField(job->remoteFolder, remoteFolder) ||
        !CopyField(job->remoteName, remoteName) || !CopyField(job->localPath, localPath) ||
        !CopyField(job->user, user) || !CopyField(job->password, password))
        return 0;
    try {
        std::thread(FtpUploadThread, std::move(job)).detach();
    } catch (const std::system_error&) {
        return 0;
    }
    return 1;
}
