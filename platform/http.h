// FTP upload through libcurl, standing in for the internet session's FTP connection and PutFile:
// one call logs in, stores one local file under a remote path in binary mode over an active
// (PORT) data connection and logs out. Blocking; callers run it on a worker thread.
//     int ok = plat::FtpPutFile("files.example", 21, user, password, "/tmp/a.kqrep", "/up/a.kqrep");
#pragma once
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

}  // namespace plat
