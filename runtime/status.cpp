/*
 * Turns a status into a message by trying the program's own codes, then the record-file layer's
 * texts, then the negated channel count, and last the bare number.
 */
#include "status.h"

#include "recio_status.h"

std::string statusMessage(int s) {
    switch (s) {
        case St::kOk: return "no error";
        case St::kBadArg1: return "invalid format or channel count";
        case St::kNoSlot: return "no slot left in the spectrum list";
        case St::kCancelled: return "cancelled, or channel count out of range";
        case St::kTooLong: return "file longer than the table";
        case St::kInvalidArg: return "invalid argument";
        case St::kFitError: return "fit stopped by an error";
        case St::kSawtoothLabel: return "first data record is not labelled 0";
        case St::kNoChannelLabel: return "first data line lacks the channel label";
        case St::kEscCancelled: return "cancelled";
        default: break;
    }
    if (const char* m = recioStatusText(s)) return m;
    // A status of -4096 reads as 4096 channels; the named negative codes, down to -999, lie above
    // this range and cannot be mistaken for a count.
    if (s < -2048) return "file has " + std::to_string(-s) + " channels, more than 2048";
    return "status " + std::to_string(s);
}
