/*
 * Maps each failure code of the record-file layer to a fixed text, and statusMessage asks here
 * once its own codes have not matched.
 */
#include "recio_status.h"

const char* recioStatusText(int s) {
    switch (s) {
        case Io::kEof: return "end of file";
        case Io::kOpenFail: return "file could not be opened";
        case Io::kNotConnected: return "unit not connected";
        case Io::kBadUnit: return "invalid unit";
        case Io::kBadAccess: return "operation not allowed on this unit";
        case Io::kReadFail: return "read error";
        case Io::kShortRecord: return "record too short";
        case Io::kConvert: return "unreadable number";
        case Io::kBadFormat: return "invalid field description";
        case Io::kWriteFail: return "write error";
        case Io::kCloseFail: return "close error";
        case Io::kBadRecord: return "record number out of range";
        case Io::kRecordOverflow: return "record too long";
        case Io::kTooLarge: return "file too large";
        // Success lands here too, so nullptr alone does not mean that the code is foreign to the
        // layer.
        default: return nullptr;
    }
}
