// HTTP download and FTP upload on libcurl. The download takes only http addresses and stops
// when its caller says so. For the upload the URL is built from a checked host and an escaped
// path, the credentials are given as options (never inside the URL), and the transfer is binary
// over a PORT connection the server opens to us.
#include "platform/http.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/fs.h"

namespace plat {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::mutex g_fakeLock;
HttpGetFake g_getFake;

struct GetState {
    CURL* curl;
    const HttpPiece* piece;
    const std::atomic<bool>* cancel;
    bool stopped = false;
};

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
    auto* state = static_cast<GetState*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &status);
    // Only the body of a found page reaches the caller.
    if (status != 200 || !(*state->piece)(bytes, n)) {
        state->stopped = true;
        return 0;  // ends the transfer with a write error
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<GetState*>(user);
    return state->cancel && state->cancel->load() ? 1 : 0;
}

// Every byte outside the unreserved set and '/' as %XX; a leading '/' as %2F so that the
// server sees the path from its root, as the remote file names it.
std::string EscapePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (c == '/' && i)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

bool IsPlainFtpHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    size_t i = 0;
    if (host[0] == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos || close == 1) return false;
        for (i = 1; i < close; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':') return false;
        i = close + 1;
    } else {
        for (; i < host.size() && host[i] != ':'; ++i) {
            const unsigned char c = static_cast<unsigned char>(host[i]);
            if (!std::isalnum(c) && c != '-' && c != '.') return false;
        }
        if (i == 0) return false;
    }
    if (i == host.size()) return true;
    if (host[i] != ':' || i + 1 == host.size() || host.size() - i > 6) return false;
    for (++i; i < host.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(host[i]))) return false;
    return true;
}

void SetHttpGetFake(HttpGetFake fake) {
    std::lock_guard<std::mutex> hold(g_fakeLock);
    g_getFake = std::move(fake);
}

int HttpGet(const std::string& url, const HttpPiece& piece, const std::atomic<bool>* cancel,
            int timeoutSeconds) {
    {
        std::lock_guard<std::mutex> hold(g_fakeLock);
        if (g_getFake) return g_getFake(url, piece);
    }
    if (!piece) return 0;
    InitCurlOnce();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return 0;
    CURL* c = curl.get();
    GetState state{c, &piece, cancel};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeoutSeconds));
    if (curl_easy_perform(c) != CURLE_OK || state.stopped) return 0;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? 1 : 0;
}

int FtpPutFile(const std::string& host, int port, const std::string& user,
               const std::string& password, const std::string& localPath,
               const std::string& remoteFile) {
    if (!IsPlainFtpHost(host) || remoteFile.empty()) return 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(
        std::fopen(ResolveNativePath(localPath).c_str(), "rb"), std::fclose);
    if (!file) return 0;
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    if (size < 0) return 0;

    InitCurlOnce();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return 0;
    CURL* c = curl.get();
    const std::string url = "ftp://" + host + "/" + EscapePath(remoteFile);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    if (host.find(':', host[0] == '[' ? host.find(']') : 0) == std::string::npos)
        curl_easy_setopt(c, CURLOPT_PORT, long(port));
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);  // binary
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");      // active: the server connects to us
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, 30000L);
    return curl_easy_perform(c) == CURLE_OK ? 1 : 0;
}

}  // namespace plat
