#pragma once
// The program's status codes, named once.  Routines pass status as an integer
// argument: 0 is success; the record-file layer's codes (runtime/recio.h) pass
// through unchanged; the codes below are the program's own.
#include <string>

namespace St {
inline constexpr int kOk = 0;
inline constexpr int kBadArg1 = 1;          // output format outside 1..5, text channel count
                                            // outside 1..1024, unexpected pulse-height file
inline constexpr int kNoSlot = -2;          // scaler reader called with no list slot left
inline constexpr int kCancelled = 99;       // cancelled, or channel count out of range
inline constexpr int kTooLong = 706;        // file longer than the table / bad count in a list file
inline constexpr int kInvalidArg = 707;     // invalid argument or optimizer method
inline constexpr int kFitError = -708;      // fit stopped by an error
inline constexpr int kSawtoothLabel = -882; // single-ramp file whose first record is not labelled 0
inline constexpr int kNoChannelLabel = -889;  // instrument file without the channel label
inline constexpr int kEscCancelled = -999;    // cancelled with Esc during preparation
// Fit status words and returns of the fitting subsystem.
inline constexpr int kFitLimit700 = 700;
inline constexpr int kFitLimit701 = 701;
inline constexpr int kFitLimit702 = 702;
}  // namespace St

// "minus the channel count": a file with more than 2048 channels.
inline constexpr int statusTooManyChannels(int nchan) { return -nchan; }

// Text describing a status code, for messages and logs.
std::string statusMessage(int status);
