// Running the sound tools and writing the MIDI tune.
#include "assets/generator/sound_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

// Runs external sound programs as child processes and builds a MIDI file in memory. RunSox and
// RunEspeak just describe runs; RunTools starts the first run of each group, waits for the oldest
// child, checks its exit status and output file, then starts that group's next step. WriteMidiTune
// turns a melody into timed events, sorts them and writes them as delta times behind the file
// headers. The environment declared here is handed to the children unchanged.
extern char** environ;

namespace {

std::vector<std::string> SplitBlanks(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// sox applies format options to the file named after them, so this list must come directly before
// the output path.
const std::vector<std::string> kSoxOutput = {"-r", "22050", "-b", "16",
                                             "-c", "1",     "-e", "signed-integer"};

// The argument pointers refer to strings inside run, which must outlive this call. A returned pid
// must be waited for once; -1 means no child was started and error is set.
pid_t Start(const ToolRun& run, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The tools chatter on their standard output; the build log does not need it.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        error = "cannot start " + run.argv[0];
        return -1;
    }
    return pid;
}

bool Finish(pid_t pid, const ToolRun& run, std::string& error) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = run.argv[0] + " failed making " + run.output;
        return false;
    }
    struct stat st;
    if (stat(run.output.c_str(), &st) != 0 || st.st_size == 0) {
        error = run.argv[0] + " left no " + run.output;
        return false;
    }
    return true;
}

}  // namespace

ToolRun RunSox(const std::string& effects, const std::string& outPath) {
    ToolRun run;
    // -D: no dither; -R: the same random numbers every run (noise, dither).
    run.argv = {"sox", "-D", "-R", "-n"};
    run.argv.insert(run.argv.end(), kSoxOutput.begin(), kSoxOutput.end());
    run.argv.push_back(outPath);
    for (std::string& w : SplitBlanks(effects)) run.argv.push_back(std::move(w));
    run.output = outPath;
    return run;
}

// The two runs must stay in this order, since the second reads the file the first writes. The
// ".raw.wav" ending is what RunTools looks for when it deletes intermediates. The "--" lets a text
// starting with a hyphen be spoken instead of read as an option.
std::vector<ToolRun> RunEspeak(const std::string& text, bool female, const std::string& outPath) {
    const std::string raw = outPath + ".raw.wav";
    ToolRun speak;
    // Mandarin; the female variant a little quicker and higher. The text is one argument.
    speak.argv = {"espeak-ng",
                  "-v",
                  female ? "cmn+f4" : "cmn+m3",
                  "-s",
                  female ? "165" : "155",
                  "-p",
                  female ? "62" : "40",
                  "-w",
                  raw,
                  "--",
                  text};
    speak.output = raw;
    ToolRun trim;
    // Trailing silence cut, the level raised to just below full scale, no dither.
    trim.argv = {"sox", "-D", "-R", raw};
    trim.argv.insert(trim.argv.end(), kSoxOutput.begin(), kSoxOutput.end());
    trim.argv.push_back(outPath);
    // The silence effect as used here trims from the start, so the sound is trimmed, reversed,
    // trimmed again at what was its end, and reversed back. The level is set last, on what
    // remains.
    for (const char* a : {"silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.05", "0.5%",
                          "reverse", "norm", "-1"})
        trim.argv.emplace_back(a);
    trim.output = outPath;
    return {speak, trim};
}

bool RunTools(const std::vector<std::vector<ToolRun>>& groups, int parallel, std::string& error) {
    struct Active {
        pid_t pid;
        size_t group, step;
    };
    std::vector<Active> active;
    size_t next = 0;
    bool ok = true;
    while (ok && (next < groups.size() || !active.empty())) {
        while (ok && next < groups.size() && int(active.size()) < parallel) {
            if (groups[next].empty()) {
                ++next;
                continue;
            }
            const pid_t pid = Start(groups[next][0], error);
            if (pid < 0)
                ok = false;
            else
                active.push_back({pid, next++, 0});
        }
        if (active.empty()) break;
        // The queue is first in, first out: a child that ends early keeps its slot until its turn.
        // It is removed before Finish waits for it, so the clean-up loop at the end cannot wait
        // for the same pid again.
        Active a = active.front();
        active.erase(active.begin());
        if (!Finish(a.pid, groups[a.group][a.step], error)) {
            ok = false;
            break;
        }
        if (a.step + 1 < groups[a.group].size()) {
            const pid_t pid = Start(groups[a.group][a.step + 1], error);
            if (pid < 0)
                ok = false;
            else
                active.push_back({pid, a.group, a.step + 1});
        } else {
            // Intermediates go once the whole group has succeeded, because a later step reads
            // them.
            for (const ToolRun& r : groups[a.group])
                if (r.output.size() > 8 && r.output.ends_with(".raw.wav")) unlink(r.output.c_str());
        }
    }
    // Whatever is still running after a failure is waited for, so nothing outlives the build.
    for (const Active& a : active) {
        int status;
        waitpid(a.pid, &status, 0);
    }
    return ok;
}

namespace {

void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void VarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[4];
    int n = 0;
    // Seven-bit groups are collected lowest first and written highest first, with the top bit set
    // on each byte but the last: 240 becomes 81 70. Zero still yields one byte, and four bytes
    // limit the value to 28 bits.
    do {
        buf[n++] = uint8_t(v & 0x7f);
        v >>= 7;
    } while (v && n < 4);
    while (n-- > 0) out.push_back(uint8_t(buf[n] | (n ? 0x80 : 0)));
}

// Semitone of a note name such as "C5", "F#4", "Bb3"; -1 for a rest or a bad name.
int NoteNumber(const std::string& name) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return -1;
    int n = base[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#')
        ++n, ++i;
    else if (i < name.size() && name[i] == 'b')
        --n, ++i;
    if (i >= name.size() || name[i] < '0' || name[i] > '8') return -1;
    // Octaves start at C, which is why A counts as 9 above: "C5" gives 0 + 12 * 6 = 72 and "Bb3"
    // gives 11 - 1 + 48 = 58.
    return n + 12 * (name[i] - '0' + 1);
}

}  // namespace

std::vector<uint8_t> WriteMidiTune(const std::string& melody, int program, int tempoBpm) {
    // An eighth is half of the 480 ticks per quarter written in the header, so the two must change
    // together; a bar is 1920 ticks.
    constexpr uint32_t kEighth = 240, kBar = 8 * kEighth;
    struct Ev {
        uint32_t tick;
        uint8_t a, b, c;
    };
    std::vector<Ev> evs;
    uint32_t t = 0;
    int lastBassBar = -1;
    for (const std::string& tok : SplitBlanks(melody)) {
        const size_t colon = tok.find(':');
        const int len =
            colon == std::string::npos ? 1 : std::max(1, std::atoi(tok.c_str() + colon + 1));
        const int note = NoteNumber(tok.substr(0, colon));
        const uint32_t dur = uint32_t(len) * kEighth;
        if (note >= 0) {
            evs.push_back({t, 0x90, uint8_t(note), 84});
            // Ending 20 ticks early separates repeated notes: an eighth at 0 stops at 220 and the
            // next starts at 240. The length is at least 1, so the end stays after the start.
            evs.push_back({t + dur - 20, 0x80, uint8_t(note), 0});
            // The bass: the first note of each bar, two octaves down, held for the bar.
            const int bar = int(t / kBar);
            // The note must start exactly on the bar line; a bar that opens with a rest or inside
            // a held note gets no bass. C5 (72) gives 48, while C3 (48) would give 24 and is
            // raised to 28.
            if (bar != lastBassBar && t % kBar == 0) {
                lastBassBar = bar;
                const uint8_t bass = uint8_t(std::max(28, note - 24));
                evs.push_back({t, 0x91, bass, 60});
                evs.push_back({t + kBar - 30, 0x81, bass, 0});
            }
        }
        t += dur;
    }
    // Stable order: by tick, note-offs before note-ons at the same tick.
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& x, const Ev& y) {
        if (x.tick != y.tick) return x.tick < y.tick;
        return (x.a & 0xf0) == 0x80 && (y.a & 0xf0) != 0x80;
    });
    std::vector<uint8_t> track;
    // Microseconds per quarter note: 120 gives 500000, stored as 07 A1 20. The floor of 30
    // prevents division by zero and keeps the value within three bytes.
    const uint32_t tempo = 60000000u / uint32_t(std::max(30, tempoBpm));
    for (uint8_t b : {0x00, 0xff, 0x51, 0x03}) track.push_back(b);
    track.insert(track.end(), {uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
    // Programs: the melody's own on channel 0, a fretless bass on channel 1.
    for (uint8_t b : {uint8_t(0x00), uint8_t(0xc0), uint8_t(program & 0x7f), uint8_t(0x00),
                      uint8_t(0xc1), uint8_t(35)})
        track.push_back(b);
    uint32_t at = 0;
    for (const Ev& e : evs) {
        // Sorting by tick keeps this unsigned difference from wrapping. An eighth on the first
        // beat ends 220 ticks after both note-ons, written as 81 5C.
        VarLen(track, e.tick - at);
        at = e.tick;
        track.insert(track.end(), {e.a, e.b, e.c});
    }
    track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
    // The track is built first because its byte count, including the end-of-track event, precedes
    // its data.
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    Be32(out, 6);
    out.insert(out.end(), {0, 0, 0, 1, uint8_t(480 >> 8), uint8_t(480 & 0xff)});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Be32(out, uint32_t(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}
