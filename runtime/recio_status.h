#pragma once
// Status codes of the record-file layer (runtime/recio.h).
// 0 success, -1 end of file, positive codes for each kind of failure.
namespace Io {
inline constexpr int kOk = 0;
inline constexpr int kEof = -1;
inline constexpr int kOpenFail = 10;      // file could not be opened (missing, permissions, exists)
inline constexpr int kNotConnected = 11;  // unit not connected
inline constexpr int kBadUnit = 12;       // unit number out of range (or the console unit)
inline constexpr int kBadAccess = 13;     // not allowed on the unit as opened (a read on a unit
                                          // opened for writing, a record call on a text unit)
inline constexpr int kReadFail = 20;      // read error
inline constexpr int kShortRecord = 21;   // direct-access record cut short by the end of the file
inline constexpr int kConvert = 22;       // a field that does not convert (incl. NaN/Inf)
inline constexpr int kBadFormat = 23;     // invalid field description, or a field that does not
                                          // suit its item (a number field for a text)
inline constexpr int kWriteFail = 30;     // write error
inline constexpr int kCloseFail = 40;     // close error
inline constexpr int kBadRecord = 50;     // direct-access record number below 1
inline constexpr int kRecordOverflow = 51;  // items longer than the record (direct access,
                                            // internal record, longest text record)
inline constexpr int kTooLarge = 52;        // file larger than the bound it was opened with, or
                                            // grown past it while read
}  // namespace Io

// Text for a record-file status, or nullptr when the code is not one of them.
const char* recioStatusText(int status);
