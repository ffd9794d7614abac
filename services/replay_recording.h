// The recording behind a replay board: one growable buffer holding a replay file's header and
// its uncompressed body (table record, player records, packet records), built while a game is
// recorded and read while it plays back. ReplayRecordingV1 writes the format of ordinary
// tables, ReplayRecordingV2 the match format; the board owns one and drives playback over its
// buffer.
//
//     ReplayRecordingV1 rec;
//     rec.BeginRecord();  rec.RecordTable();
//     rec.RecordPacket(code, data, length);          // per recorded notification
//     std::string path;  rec.SaveFile(path, 1);      // in the user's replays folder
//     rec.LoadData(fileBytes, fileSize);              // 1: the buffer holds the recording
//
// Loading trusts nothing in the file: the whole header, a body of at most 64 MiB that inflates
// to exactly its stated size, a player count of 1-8 with the recorder's chair below it, the
// table and player records inside the body, the stated number of whole packet records and a
// snapshot offset of -1 or the start of a whole record. Anything else is refused as an
// unreadable file: the buffer and the application stay as they were, and the engine's error
// log says why. A file of another game is refused with a message box and empties the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "framework/notify_codes.h"
#include "services/replay_records.h"

class CGameApp;
class CGameStateHolder;
class EngineObject;

inline constexpr int kReplayMaxBodySize = 64 * 1024 * 1024;
// NTF_ROUND_INFO (notify_codes.h): the snapshot is played right after it.

// The header fields both formats share.
struct ReplayHeaderInfo {
    std::string gameCode;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t packetCount = 0;
    int32_t duration = 0;
    int32_t snapshotOffset = -1;
    int32_t bodySize = 0;
    int32_t userId = 0;
    int32_t chair = 0;
    int32_t endDate = 0;
    int32_t endTime = 0;
};

// A packet record found in the buffer: its head and where its bytes start.
struct ReplayPacketView {
    ReplayPacketRecord head{};
    int offset = -1;  // buffer offset of the head
    const uint8_t* data = nullptr;
};

class ReplayRecording {
public:
    virtual ~ReplayRecording() = default;

    // Recording.
    virtual void BeginRecord();
    virtual void RecordTable();
    virtual void RecordPlayer(int chair) = 0;
    virtual void RecordPacket(int code, const void* data, int length);
    // bytes: a whole packet record, head and data.
    virtual void RecordSnapshot(const void* record, int length);
    // Ends the recording: path from MakeFilePath, the end time and body size into the header,
    // the file written when write is set; the buffer is emptied in every case. 1 when the file
    // was written.
    virtual int SaveFile(std::string& path, int write);
    int IsRecording() const { return m_recording; }

    // A replay file's bytes, false (logged) when it cannot be read or is no regular file, or is
    // larger than a header and the largest body compressed: such a file is refused before any
    // of it is read.
    bool ReadFile(const std::string& path, std::string& bytes);
    // Loading (see the file comment): 1 when the buffer holds the file's recording.
    virtual int LoadData(const uint8_t* bytes, size_t size);

    // The file's path for a recording ending now; makes the folders, writes user.text and the
    // game's icon once.
    virtual std::string MakeFilePath();

    // Reading the buffer.
    bool HasRecording() { return m_buffer.GetSize() >= int(HeaderSize()); }
    ReplayHeaderInfo GetHeader();
    int GetPlayerCount();
    int GetPacketsStart();
    // The packet record at the offset, false when none stands whole there.
    bool GetPacketAt(int offset, ReplayPacketView& packet);
    bool GetSnapshot(ReplayPacketView& packet);
    DataBuffer& GetBuffer() { return m_buffer; }

    // The object whose "GameIcon" picture is saved beside the recordings; none: no icon.
    void SetIconSource(EngineObject* object) { m_iconSource = object; }
    // Where the format-1 table record finds the banker, deposit and base score; none: zeros.
    void SetStateHolder(CGameStateHolder* holder) { m_stateHolder = holder; }

    virtual size_t HeaderSize() const = 0;
    virtual size_t TableSize() const = 0;
    virtual size_t PlayerSize() const = 0;

protected:
    static CGameApp* App();
    // The header of the current values, count 0, duration 0, no snapshot, body size 0.
    virtual std::vector<uint8_t> MakeHeader() = 0;
    virtual std::vector<uint8_t> MakeTableRecord() = 0;
    // The table record's player count in the body's first bytes, false when they are short.
    virtual bool ReadPlayerCount(const uint8_t* body, size_t size, int32_t& count) = 0;
    virtual bool ReadHeaderInfo(const uint8_t* bytes, size_t size, ReplayHeaderInfo& info) = 0;
    virtual void WriteHeaderInfo(const ReplayHeaderInfo& info) = 0;
    // After a file was written.
    virtual void OnSaved(const std::string& /*path*/) {}

    void Append(const std::vector<uint8_t>& bytes);

    DataBuffer m_buffer;
    int m_recording = 0;
    uint32_t m_startTick = 0;
    EngineObject* m_iconSource = nullptr;
    CGameStateHolder* m_stateHolder = nullptr;

private:
    bool Refuse(const char* why);
};

class ReplayRecordingV1 : public ReplayRecording {
public:
    void RecordPlayer(int chair) override;
    size_t HeaderSize() const override { return ReplayFileHeader::kSize; }
    size_t TableSize() const override { return ReplayTableRecord::kSize; }
    size_t PlayerSize() const override { return ReplayPlayerRecord::kSize; }

protected:
    std::vector<uint8_t> MakeHeader() override;
    std::vector<uint8_t> MakeTableRecord() override;
    bool ReadPlayerCount(const uint8_t* body, size_t size, int32_t& count) override;
    bool ReadHeaderInfo(const uint8_t* bytes, size_t size, ReplayHeaderInfo& info) override;
    void WriteHeaderInfo(const ReplayHeaderInfo& info) override;
};

// Match tables; a saved file goes to the configured upload host when the table asks for it
// (qsjp.ini [Replay] UploadHost; empty: no upload).
class ReplayRecordingV2 : public ReplayRecording {
public:
    void RecordPlayer(int chair) override;
    size_t HeaderSize() const override { return ReplayFileHeader2::kSize; }
    size_t TableSize() const override { return ReplayTableRecord2::kSize; }
    size_t PlayerSize() const override { return ReplayPlayerRecord2::kSize; }

protected:
    std::vector<uint8_t> MakeHeader() override;
    std::vector<uint8_t> MakeTableRecord() override;
    bool ReadPlayerCount(const uint8_t* body, size_t size, int32_t& count) override;
    bool ReadHeaderInfo(const uint8_t* bytes, size_t size, ReplayHeaderInfo& info) override;
    void WriteHeaderInfo(const ReplayHeaderInfo& info) override;
    void OnSaved(const std::string& path) override;
};

// A title or game name made safe as one folder or file name: '\', '/', ':', ".." and lead bytes
// without their trail removed (two-byte characters kept whole); "_" when nothing but dots is
// left.
std::string ReplaySafeName(const std::string& text);
