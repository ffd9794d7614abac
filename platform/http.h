// HTTP download and FTP upload through libcurl, standing in for the internet session's URL
// reading and its FTP connection. Both block; callers run them on a worker thread.
//     plat::FtpPutFile("files.example", 21, user, password, "/tmp/a.kqrep", "/up/a.kqrep");
//     plat::HttpGet("http://host/a.txt", [&](const char* p, size_t n) { ...; return true; });
#pragma once
#include <atomic>
#include <functional>
#include <string>

namespace plat {

// 1 when the server took the whole file, 0 for anything else (refused login, missing file,
// no data connection, a host that is not a plain name or address). The host may carry a
// ":port" of its own, which wins over `port`. The user and password go to the server only.
int FtpPutFile(const std::string& host, int port, const std::string& user,
               const std::string& password, const std::string& localPath,
               const std::string& remoteFile);

// Whether a host text is a name, an IPv4 address or a bracketed IPv6 address, with an optional
// ":port": nothing that could change what a URL built on it names.
bool IsPlainFtpHost(const std::string& host);

// One piece of a body as it arrives; false stops the transfer.
using HttpPiece = std::function<bool(const char* bytes, size_t length)>;

// GETs an http address (nothing else is fetched), handing the body to `piece` as it arrives:
// 1 when the whole body came with status 200, 0 for anything else (no such host, another
// status, a piece that stopped it, the time-out, `cancel` set meanwhile). Redirects are not
// followed. The transfer gives up after timeoutSeconds.
int HttpGet(const std::string& url, const HttpPiece& piece,
            const std::atomic<bool>* cancel = nullptr, int timeoutSeconds = 30);

// Tests: every HttpGet goes to the fake, which answers in its place; an empty function fetches
// again.
using HttpGetFake = std::function<int(const std::string& url, const HttpPiece& piece)>;
void SetHttpGetFake(HttpGetFake fake);

}  // namespace plat
