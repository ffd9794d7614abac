// Sounds and voices of the packs: sox synthesises the effects, espeak-ng speaks the Mandarin
// voices (a female and a male variant), and the music is a MIDI file written here. The tools
// are run with argument vectors, never through a shell, and with every option that could make
// two runs differ fixed (no dither, sox's repeatable random numbers).
#pragma once
#include <string>
#include <vector>

// A tool to run: argv[0] is looked up on PATH.
struct ToolRun {
    std::vector<std::string> argv;
    std::string output;  // the file it must leave behind
};

// The sox run that makes a 22050 Hz mono 16-bit WAV from a synth description such as
// "synth 0.05 sine 1200 fade 0 0.05 0.04" (split on blanks into arguments).
ToolRun RunSox(const std::string& effects, const std::string& outPath);
// The espeak-ng run (and the sox pass that trims its trailing silence) for one spoken text.
std::vector<ToolRun> RunEspeak(const std::string& text, bool female, const std::string& outPath);

// Runs the groups of tools, at most `parallel` groups at a time; each group's runs go in order.
// False with a message on the first run that fails or leaves no output.
bool RunTools(const std::vector<std::vector<ToolRun>>& groups, int parallel, std::string& error);

// A standard MIDI file (format 0, 480 ticks a quarter) of a melody given as blank-separated
// notes "C5:1" (note name, octave, length in eighths; "r:2" a rest) with a bass that follows
// the melody's first note of each bar, on the General MIDI program `program`.
std::vector<uint8_t> WriteMidiTune(const std::string& melody, int program, int tempoBpm);
