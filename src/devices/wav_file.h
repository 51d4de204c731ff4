// 16-bit PCM WAV files: the effect waves of the sound folder and the
// engine waves are read from them, and waves are written to them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct Screen;

// The 44-byte header of a file written by WriteWavFile.
constexpr int WavHeaderBytes = 44;
// The rates a WAV file may have; 22050 Hz files are doubled when read.
constexpr int WavRate = 44100;

// Reads a 16-bit PCM WAV file of 1 or 2 channels at 44100 or 22050 Hz into
// values (interleaved when kept stereo). mixToMono averages each stereo
// frame; a 22050 Hz file is doubled to 44100 Hz, its last value followed
// by the average of it and the first when loop is set, so that the wave
// loops seamlessly. Returns 1 with values and stereo set; 0 with both left
// as they were when the file is refused (logged as "ReadWavFile : <text>
// <path>") or holds no values (silently).
int ReadWavFile(Screen* screen, std::string_view path, int mixToMono, int maxValues, int loop,
                std::vector<int16_t>& values, int& stereo);
// Fills the header for `samples` frames of `channels` channels at 44100 Hz.
void InitWavHeader(uint8_t header[WavHeaderBytes], int samples, int channels);
// Writes the header and samples x channels values; 1 on success, else 0
// with "Could not create file :" and the path in the log, the old file
// kept.
int WriteWavFile(Screen* screen, std::string_view path, int samples, int channels,
                 const int16_t* values);
