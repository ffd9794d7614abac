// Replay recordings: building the buffer while recording, the file on saving, and the checked
// loading of a file back into the buffer.
#include "services/replay_recording.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/engine_object.h"
#include "engine/engine_util.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "rules/game_state_holder.h"
#include "services/ftp_upload.h"

namespace {

// Format 1 copies all six bytes into its header. The magic field of format 2 is one byte shorter,
// so its copy stops before the zero and the game code follows directly.
constexpr uint8_t kMagic[6] = {'K', 'q', 'R', 'e', 'p', 0};

// Packs the date into decimal digits, so that later dates compare greater: 7 March 2024 gives
// (2024 * 100 + 3) * 100 + 7 = 20240307.
int DateWord(const plat::SYSTEMTIME& t) {
    return (t.wYear * 100 + t.wMonth) * 100 + t.wDay;
}
// The same packing for the time of day. An hour below ten leaves five digits or fewer: 09:05:30
// becomes 90530.
int TimeWord(const plat::SYSTEMTIME& t) {
    return (t.wHour * 100 + t.wMinute) * 100 + t.wSecond;
}

// The second byte of a two-byte character.
bool IsTrailByte(uint8_t c) {
    // The range takes in '\' (0x5C) and '_' (0x5F) but not '/' or ':', so a backslash byte may be
    // the second half of a character.
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// The fields both header records share, in both directions.
template <class H>
void CopyInfo(const H& h, ReplayHeaderInfo& info) {
    info.gameCode = plat::FieldText(h.gameCode);
    info.versionMajor = h.versionMajor;
    info.versionMinor = h.versionMinor;
    info.packetCount = h.packetCount;
    info.duration = h.duration;
    info.snapshotOffset = h.snapshotOffset;
    info.bodySize = h.bodySize;
    info.userId = h.userId;
    info.chair = h.chair;
    info.endDate = h.endDate;
    info.endTime = h.endTime;
}

// Writes back just the fields that change after the header is made. Game code, versions, user and
// chair keep what FillCommon put there.
template <class H>
void StoreInfo(H& h, const ReplayHeaderInfo& info) {
    h.packetCount = info.packetCount;
    h.duration = info.duration;
    h.snapshotOffset = info.snapshotOffset;
    h.bodySize = info.bodySize;
    h.endDate = info.endDate;
    h.endTime = info.endTime;
}

// Expects a zeroed record: the packet count, duration, body size and end time are left untouched
// here and so start at 0. The snapshot offset needs an explicit -1, because LoadData takes 0 for
// an offset and refuses it.
template <class H>
void FillCommon(H& h, CGameApp* app) {
    plat::SetFieldText(h.gameCode, app->GetGameCode());
    h.versionMajor = app->GetVersionMajor();
    h.versionMinor = app->GetVersionMinor();
    h.snapshotOffset = -1;
    h.userId = app->GetUserID();
    h.chair = app->GetChairNo();
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    h.startDate = DateWord(now);
    h.startTime = TimeWord(now);
}

// H picks the header layout; info is changed only when the whole record could be read.
template <class H>
bool ReadHeaderFrom(const uint8_t* bytes, size_t size, ReplayHeaderInfo& info) {
    H h;
    if (!plat::ReadRecord(h, bytes, size)) return false;
    CopyInfo(h, info);
    return true;
}

// Reads the header back from the buffer, changes the shared fields and writes it over the same
// bytes. The round trip keeps what ReplayHeaderInfo does not carry, such as the magic and the
// start time. With less than a header in the buffer nothing happens.
template <class H>
void WriteHeaderTo(DataBuffer& buffer, const ReplayHeaderInfo& info) {
    H h;
    if (buffer.GetSize() < int(H::kSize) || !plat::ReadRecord(h, buffer.GetAt(0), H::kSize)) return;
    StoreInfo(h, info);
    plat::WriteRecord(h, buffer.GetAt(0), H::kSize);
}

}  // namespace

// Works in two passes, and the order matters: dropping separators can bring dots together, so the
// ".." pass must come second. "A/../B" first becomes "A..B" and then "AB".
std::string ReplaySafeName(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        // The lead byte is tested before the separators so that a trail byte equal to '\' is
        // copied with its character and not cut out of it.
        if (plat::IsGbkLeadByte(c)) {
            // A lead byte without its trail is dropped: in the path it would take the separator
            // or the '_' that follows the name as its trail.
            if (i + 1 < text.size() && IsTrailByte(uint8_t(text[i + 1]))) {
                out.append(text, i, 2);
                ++i;
            }
        } else if (c != '\\' && c != '/' && c != ':') {
            out.push_back(char(c));
        }
    }
    // ".." pairs may meet again once one is taken out ("..." keeps one dot, "...." none).
    for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..")) out.erase(at, 2);
    // Nothing, or dots only, would name no folder or the one above.
    if (out.find_first_not_of('.') == std::string::npos) out = "_";
    return out;
}

CGameApp* ReplayRecording::App() {
    return GetGameApp();
}

void ReplayRecording::Append(const std::vector<uint8_t>& bytes) {
    m_buffer.Append(bytes.data(), int(bytes.size()));
}

// The header goes in first because snapshot and packet offsets count from the buffer's start, and
// RecordPacket and RecordSnapshot ignore calls until a whole header is there. The tick taken here
// is the zero point of the packet times.
void ReplayRecording::BeginRecord() {
    m_recording = 1;
    m_startTick = plat::GetTickCount();
    m_buffer.Reset();
    Append(MakeHeader());
}

// The player count is read back from the finished table bytes, so this code serves both formats
// although they keep it at different places. The player records must follow the table directly,
// because GetPacketsStart computes the packets' position from the same count, with the same upper
// limit.
void ReplayRecording::RecordTable() {
    const std::vector<uint8_t> table = MakeTableRecord();
    Append(table);
    int32_t count = 0;
    if (!ReadPlayerCount(table.data(), table.size(), count)) return;
    for (int chair = 0; chair < std::min<int32_t>(count, kMaxSeats); ++chair) RecordPlayer(chair);
}

// Adds one packet and brings the header's count and duration up to date at once, so the buffer is
// a consistent recording after each call. A packet without data is allowed and takes just its
// 12-byte head; a negative length, or a length without data, is ignored.
void ReplayRecording::RecordPacket(int code, const void* data, int length) {
    if (!HasRecording() || length < 0 || (length > 0 && !data)) return;
    ReplayHeaderInfo info = GetHeader();
    // The difference is cut to 32 bits, so it stays right when the tick counter wraps: from
    // 0xFFFFFFF0 to 0x10 gives 32 ms.
    const int32_t ms = int32_t(plat::GetTickCount() - m_startTick);
    info.packetCount += 1;
    info.duration = ms;
    WriteHeaderInfo(info);
    Append(plat::RecordBytes(ReplayPacketRecord{ms, code, length}));
    if (length > 0) m_buffer.Append(data, length);
}

// The snapshot is stored among the packets but not counted in packetCount; the header's offset is
// what marks it.
void ReplayRecording::RecordSnapshot(const void* record, int length) {
    if (!HasRecording() || !record || length < int(ReplayPacketRecord::kSize)) return;
    ReplayHeaderInfo info = GetHeader();
    // Taken before the append, so it points at the snapshot's head. In format 1 with four players
    // and no packets yet it is 108 + 216 + 4 * 192 = 1092.
    info.snapshotOffset = m_buffer.GetSize();
    WriteHeaderInfo(info);
    m_buffer.Append(record, length);
}

// Recording stops even when the buffer holds no header; then path stays unchanged and 0 is
// returned. Otherwise path is filled in and its folders are made even when write is 0.
int ReplayRecording::SaveFile(std::string& path, int write) {
    m_recording = 0;
    if (!HasRecording()) return 0;
    path = MakeFilePath();
    ReplayHeaderInfo info = GetHeader();
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    info.endDate = DateWord(now);
    info.endTime = TimeWord(now);
    // The size before compression, which LoadData needs to inflate the body. It must be in the
    // header before the header is copied into the file below.
    info.bodySize = m_buffer.GetSize() - int(HeaderSize());
    WriteHeaderInfo(info);
    int written = 0;
    if (write) {
        uint32_t packed = 0;
        std::unique_ptr<uint8_t[]> body =
            ZlibCompressBlock(packed, m_buffer.GetAt(int(HeaderSize())), uint32_t(info.bodySize));
        if (body) {
            // The header goes into the file uncompressed, so it can be read and checked before
            // anything is inflated.
            std::vector<uint8_t> file(m_buffer.GetAt(0), m_buffer.GetAt(0) + HeaderSize());
            file.insert(file.end(), body.get(), body.get() + packed);
            written = WriteWholeFile(path, file.data(), file.size());
        }
    }
    m_buffer.Reset();
    if (written) OnSaved(path);
    return written;
}

// Returns false so that a caller can log and leave in one statement; in LoadData that becomes the
// result 0.
bool ReplayRecording::Refuse(const char* why) {
    DailyLog("录像文件无法读取: %s", why);
    return false;
}

bool ReplayRecording::ReadFile(const std::string& path, std::string& bytes) {
    // The header plus the compressor's upper bound for the largest body allowed; no recording
    // within that body size needs a longer file.
    const size_t limit = HeaderSize() + ZlibCompressBound(uint32_t(kReplayMaxBodySize));
    switch (plat::ReadRegularFile(path, limit, bytes)) {
        case plat::FileRead::kOk:
            return true;
        case plat::FileRead::kCannotOpen:
            return Refuse(("cannot open " + path).c_str());
        case plat::FileRead::kNotRegular:
            return Refuse(("not a regular file: " + path).c_str());
        case plat::FileRead::kTooLarge:
            return Refuse(("larger than a replay can be: " + path).c_str());
    }
    return false;
}

// Checks run from the outside in: header, game, body size, inflated body, players, packets,
// snapshot. The seat and the new buffer contents are set only after the last of them, which is
// what keeps a refused file from disturbing the current state.
int ReplayRecording::LoadData(const uint8_t* bytes, size_t size) {
    CGameApp* app = App();
    ReplayHeaderInfo info;
    if (!app || !bytes || !ReadHeaderInfo(bytes, size, info)) return Refuse("header too short");
    if (info.gameCode != app->GetGameCode()) {
        app->ShowMessageBox2("游戏类型不符，请选择本游戏的Replay", 10, 0, "");
        m_buffer.Reset();
        return 0;
    }
    const size_t headerSize = HeaderSize();
    // Tested before inflating, since this number from the file sets the output size. The
    // comparison is signed, so a negative size fails the first half.
    if (info.bodySize < int(TableSize()) || info.bodySize > kReplayMaxBodySize)
        return Refuse("body size");
    uint32_t length = uint32_t(info.bodySize);
    std::unique_ptr<uint8_t[]> body =
        ZlibUncompressBlock(length, bytes + headerSize, uint32_t(size - headerSize));
    // length went in as the stated size and must come back equal; a shorter result would leave the
    // offsets in the header meaningless.
    if (!body || length != uint32_t(info.bodySize)) return Refuse("body does not inflate");

    int32_t players = 0;
    if (!ReadPlayerCount(body.get(), length, players) || players < 1 || players > kMaxSeats)
        return Refuse("player count");
    if (info.chair < 0 || info.chair >= players) return Refuse("recorder's chair");
    const size_t recordsEnd = TableSize() + size_t(players) * PlayerSize();
    if (recordsEnd > length) return Refuse("player records");

    // Every whole record from the packets' start: the packets and the snapshot must be among
    // them.
    plat::ByteCursor in(body.get(), length);
    // Holds buffer offsets, as snapshotOffset does, while at below counts from the start of the
    // body; headerSize is the difference between them.
    std::set<size_t> starts;
    int32_t whole = 0;
    // Steps from head to head until no whole record fits. It does not stop at packetCount, because
    // the snapshot is an extra record and may stand anywhere among the packets.
    for (size_t at = recordsEnd;;) {
        ReplayPacketRecord head;
        if (!in.ReadRecordAt(at, head) || head.length < 0 ||
            !in.HasAt(at + ReplayPacketRecord::kSize, size_t(head.length)))
            break;
        starts.insert(headerSize + at);
        ++whole;
        at += ReplayPacketRecord::kSize + size_t(head.length);
    }
    // whole also counts a snapshot record, so it may be larger than packetCount but not smaller.
    if (info.packetCount < 0 || info.packetCount > whole) return Refuse("packet records");
    // A negative offset other than -1 turns into a huge unsigned number, -2 into 4294967294, which
    // is no start within a body of this size.
    if (info.snapshotOffset != -1 && !starts.count(size_t(uint32_t(info.snapshotOffset))))
        return Refuse("snapshot offset");

    // A different version only brings up a warning; loading goes on.
    if (info.versionMajor != app->GetVersionMajor() ||
        info.versionMinor != app->GetVersionMinor()) {
        // The warning's leading '%' stands before a two-byte character, so it is shown as it is.
        app->ShowMessageBox2(
            "%" + FormatText("当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!",
                             app->GetVersionMajor(), app->GetVersionMinor(), info.versionMajor,
                             info.versionMinor),
            10, 0, "");
    }
    app->SetOwnSeat(info.chair, info.userId);
    // Header and inflated body are put side by side again as they were while recording, so the
    // stored snapshot offset holds without conversion. The position is then set to the first
    // packet for playback.
    m_buffer.Reset();
    m_buffer.Append(bytes, int(headerSize));
    m_buffer.Append(body.get(), int(length));
    m_buffer.Seek(GetPacketsStart());
    return 1;
}

// Without a recording the result is the default header: zero counts and no snapshot.
ReplayHeaderInfo ReplayRecording::GetHeader() {
    ReplayHeaderInfo info;
    if (HasRecording()) ReadHeaderInfo(m_buffer.GetAt(0), HeaderSize(), info);
    return info;
}

// Clamped so that callers can use it as a seat count; 0 when the buffer ends before the table's
// count.
int ReplayRecording::GetPlayerCount() {
    const int size = m_buffer.GetSize() - int(HeaderSize());
    int32_t count = 0;
    if (size <= 0 || !ReadPlayerCount(m_buffer.GetAt(int(HeaderSize())), size_t(size), count))
        return 0;
    return std::clamp<int32_t>(count, 0, kMaxSeats);
}

// An offset from the buffer's start, header included. Format 2 with three players gives 172 + 252
// + 3 * 180 = 964.
int ReplayRecording::GetPacketsStart() {
    return int(HeaderSize() + TableSize() + size_t(GetPlayerCount()) * PlayerSize());
}

// The next record stands at offset + 12 + head.length. The view's data points into the buffer and
// is not a copy, so it must not be used after the buffer is appended to or emptied. On failure
// packet is left as it was.
bool ReplayRecording::GetPacketAt(int offset, ReplayPacketView& packet) {
    if (offset < 0 || !HasRecording()) return false;
    plat::ByteCursor in(m_buffer.GetAt(0), size_t(m_buffer.GetSize()));
    ReplayPacketRecord head;
    if (!in.ReadRecordAt(size_t(offset), head) || head.length < 0 ||
        !in.HasAt(size_t(offset) + ReplayPacketRecord::kSize, size_t(head.length)))
        return false;
    packet.head = head;
    packet.offset = offset;
    packet.data = m_buffer.GetAt(offset + int(ReplayPacketRecord::kSize));
    return true;
}

// The first test also rejects -1, since the packets' start is above zero.
bool ReplayRecording::GetSnapshot(ReplayPacketView& packet) {
    const int32_t offset = GetHeader().snapshotOffset;
    return offset >= GetPacketsStart() && GetPacketAt(offset, packet);
}

// Empty when there is no application. The time in the name is the moment of the call, so calling
// again later gives another path.
std::string ReplayRecording::MakeFilePath() {
    CGameApp* app = App();
    if (!app) return std::string();
    const std::string root = GetHallRootDir();
    const int id = app->GetUserID();
    const std::string title = ReplaySafeName(app->GetGameTitle());
    // In match mode the file name starts with the game's name, while the folder and the icon still
    // go by the title.
    const std::string prefix = app->IsMatchMode() ? ReplaySafeName(app->GetGameName()) : title;
    const plat::SYSTEMTIME t = plat::GetLocalTime();
    const std::string name = FormatText("%s_%d年%d月%d日%d时%d分%d秒", prefix.c_str(), t.wYear,
                                        t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const std::string folder = FormatText("%sreplays\\%d\\%s\\", root.c_str(), id, title.c_str());
    MakeDirectoryTree(folder, 1);
    const std::string user = app->GetUserName(id);
    WriteWholeFile(FormatText("%sreplays\\%d\\user.text", root.c_str(), id), user.data(),
                   user.size());
    MakeDirectoryTree(root + "replays\\skins\\", 1);
    const std::string icon = root + "replays\\skins\\ico_" + title + ".pps";
    // The skins folder is shared by the users, so an icon that exists is kept.
    if (m_iconSource && !FileExists(icon)) {
        try {
            m_iconSource->SaveResAsPps("GameIcon", icon.c_str());
        } catch (...) {
            // A missing icon only loses the picture beside the recordings.
        }
    }
    return folder + name + ".kqrep";
}

// ---- Format 1 ----

std::vector<uint8_t> ReplayRecordingV1::MakeHeader() {
    ReplayFileHeader h{};
    CGameApp* app = App();
    std::memcpy(h.magic, kMagic, sizeof h.magic);
    if (app) {
        FillCommon(h, app);
        h.gameId = app->GetGameID();
    }
    return plat::RecordBytes(h);
}

std::vector<uint8_t> ReplayRecordingV1::MakeTableRecord() {
    ReplayTableRecord t{};
    if (CGameApp* app = App()) {
        t.roomId = app->GetRoomID();
        t.tableNo = app->GetTableNo();
        t.playerCount = app->GetPlayerCount();
        t.roomFlags = app->GetRoomFlags();
        t.silverRoom = app->IsSilverRoom();
        t.roomOptions = app->GetRoomOptions();
    }
    if (m_stateHolder) {
        t.bankerChair = m_stateHolder->GetBankerChair();
        t.baseDeposit = m_stateHolder->GetBaseDeposit();
        t.baseScore = m_stateHolder->GetBaseScore();
    }
    return plat::RecordBytes(t);
}

// A record is appended even for an empty seat, filled with zeros: the number of records must match
// the table's player count or the packets would be looked for in the wrong place.
void ReplayRecordingV1::RecordPlayer(int chair) {
    CGameApp* app = App();
    const PlayerRecord* seat = app ? app->GetSeat(chair) : nullptr;
    ReplayPlayerRecord r{};
    if (seat) {
        PlayerSnapshot& p = r.player;
        p.userId = seat->userId;
        p.userFlags = seat->userFlags;
        p.status = seat->status;
        // Taken from the argument, so it matches the record's position.
        p.chair = chair;
        p.gender = seat->gender;
        p.valueB = seat->valueB;
        p.characterId = seat->characterId;
        std::memcpy(p.name, seat->name, sizeof p.name);
        std::memcpy(p.nickname, seat->nickname, sizeof p.nickname);
        p.silver = seat->silver;
        p.levelId = seat->levelId;
        std::memcpy(p.levelName, seat->levelName, sizeof p.levelName);
        p.score = seat->score;
        p.disconnects = seat->disconnects;
        p.wins = seat->wins;
        p.losses = seat->losses;
        p.draws = seat->draws;
        p.rounds = seat->rounds;
        p.playSeconds = seat->playSeconds;
    }
    Append(plat::RecordBytes(r));
}

bool ReplayRecordingV1::ReadPlayerCount(const uint8_t* body, size_t size, int32_t& count) {
    // Byte 8: playerCount follows roomId and tableNo, four bytes each. A change in the order of
    // ReplayTableRecord must be repeated here.
    return plat::ByteCursor(body, size).ReadI32At(8, count);
}

bool ReplayRecordingV1::ReadHeaderInfo(const uint8_t* bytes, size_t size, ReplayHeaderInfo& info) {
    return ReadHeaderFrom<ReplayFileHeader>(bytes, size, info);
}

void ReplayRecordingV1::WriteHeaderInfo(const ReplayHeaderInfo& info) {
    WriteHeaderTo<ReplayFileHeader>(m_buffer, info);
}

// ---- Format 2 ----

std::vector<uint8_t> ReplayRecordingV2::MakeHeader() {
    ReplayFileHeader2 h{};
    CGameApp* app = App();
    std::memcpy(h.magic, kMagic, sizeof h.magic);
    if (app) {
        FillCommon(h, app);
        plat::SetFieldText(h.gameName, app->GetGameName());
        h.tableInfoWord = app->GetTableInfoWord();
    }
    return plat::RecordBytes(h);
}

// Takes its values from the match table's state head, not from the state holder that format 1
// uses.
std::vector<uint8_t> ReplayRecordingV2::MakeTableRecord() {
    ReplayTableRecord2 t{};
    if (CGameApp* app = App()) {
        const TableStateHead& s = app->GetPlayerTable().stateHead;
        t.roomId = s.roomId;
        t.tableState = s.tableState;
        t.tableNo = s.tableNo;
        t.playerCount = s.playerCount;
        std::memcpy(t.matchWords, s.matchWords, sizeof t.matchWords);
        std::memcpy(t.text44, s.text144, sizeof t.text44);
        std::memcpy(t.text60, s.text160, sizeof t.text60);
    }
    return plat::RecordBytes(t);
}

void ReplayRecordingV2::RecordPlayer(int chair) {
    CGameApp* app = App();
    ReplayPlayerRecord2 r{};
    // A chair out of range still gives a zeroed record, which keeps the record count in step with
    // the table.
    if (app && chair >= 0 && chair < kMaxSeats) {
        CopyMatchPlayerFields(r, app->GetPlayerTable().tablePlayers[chair]);
    }
    Append(plat::RecordBytes(r));
}

bool ReplayRecordingV2::ReadPlayerCount(const uint8_t* body, size_t size, int32_t& count) {
    // Byte 12, because this format has tableState between roomId and tableNo.
    return plat::ByteCursor(body, size).ReadI32At(12, count);
}

bool ReplayRecordingV2::ReadHeaderInfo(const uint8_t* bytes, size_t size, ReplayHeaderInfo& info) {
    return ReadHeaderFrom<ReplayFileHeader2>(bytes, size, info);
}

void ReplayRecordingV2::WriteHeaderInfo(const ReplayHeaderInfo& info) {
    WriteHeaderTo<ReplayFileHeader2>(m_buffer, info);
}

// Runs after SaveFile has written the file and emptied the buffer, so the upload works from the
// path alone. It starts only when the application's replay value is set and a host is configured.
void ReplayRecordingV2::OnSaved(const std::string& path) {
    CGameApp* app = App();
    if (!app || !app->GetReplayValue()) return;
    const std::string host =
        plat::GetPrivateProfileString("Replay", "UploadHost", "", app->GetGameIniPath());
    if (host.empty()) return;
    StartFtpUpload(path.c_str(), host.c_str(), "", GetFileName(path).c_str(), "", "", 0, 0);
}
