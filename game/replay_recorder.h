// The interface through which the card table view records the table's notifications; the
// replay board implements it. Apart from the view's header, so that the board needs only this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the view records the table's notifications through: the replay board's recording.
class ReplayRecorder {
public:
    virtual ~ReplayRecorder() = default;
    virtual void BeginRecord() = 0;
    virtual int IsRecording() = 0;
    virtual void RecordPacket(int32_t code, const uint8_t* body, size_t length) = 0;
    // Ends the recording and writes the file when `write` is set; the file's path.
    virtual int SaveFile(std::string& path, int write) = 0;
};
