#pragma once
// Status codes of the record-file layer (filled in by the record I/O module).
// 0 success, -1 end of file, positive codes for each kind of failure.
namespace Io {
inline constexpr int kOk = 0;
inline constexpr int kEof = -1;
inline constexpr int kOpenFail = 10;      // file could not be opened (missing, permissions, exists)
inline constexpr int kNotConnected = 11;  // unit not connected
inline constexpr int kBadUnit = 12;       // unit number out of range or already in use
inline constexpr int kReadFail = 20;      // read error
inline constexpr int kShortRecord = 21;   // record shorter than the fields asked for
inline constexpr int kConvert = 22;       // a field that does not convert (incl. NaN/Inf)
inline constexpr int kBadFormat = 23;     // invalid field description
inline constexpr int kWriteFail = 30;     // write error
inline constexpr int kCloseFail = 40;     // close error
inline constexpr int kBadRecord = 50;     // direct-access record number out of range
}  // namespace Io

// Text for a record-file status, or nullptr when the code is not one of them.
const char* recioStatusText(int status);
