#pragma once
// Inside of the record-file layer: record sources and sinks shared by files
// and internal records, the formatted and list-directed engines, and the
// field conversions.  Not for use outside runtime/recio*.cpp and tests.
#include <string>
#include <string_view>

#include "runtime/recio.h"

namespace recio_detail {

inline constexpr int kMaxRecord = 1 << 20;  // longest record written or read (characters)

// Hands out records one after another.
class RecSource {
public:
    virtual ~RecSource() = default;
    // The next record into rec (valid until the next call): Io::kOk, Io::kEof
    // or a read failure.
    virtual int next(std::string_view& rec) = 0;
    // The record last handed out ended the file without a line end.
    virtual bool unended() const { return false; }
};

// Takes finished records.
class RecSink {
public:
    virtual ~RecSink() = default;
    virtual int put(std::string_view rec) = 0;
};

int fmtRead(RecSource& src, const Fmt& f, const IoItem* items, int n);
int fmtWrite(RecSink& sink, std::string& buf, const Fmt& f, const IoItem* items, int n);
int listRead(RecSource& src, const IoItem* items, int n);
int listWrite(RecSink& sink, std::string& buf, const IoItem* items, int n);

// Field conversions.  Output: writes exactly w characters to out (w > 0), or
// for w == 0 the shortest form; returns the number written.  Asterisks when
// the value does not fit.
int putInt(char* out, int w, int m, long long v, bool plus);
int putF(char* out, int w, int d, int scale, double v, bool plus);
int putE(char* out, int w, int d, int e, int scale, double v, bool plus, char letter);
int putG(char* out, int w, int d, int e, int scale, double v, bool single, bool plus);

// Input: field text as read (blanks included).  Status Io::kOk or Io::kConvert.
int getInt(std::string_view field, bool blankZero, long long& v);
int getReal(std::string_view field, int d, int scale, bool blankZero, bool single, double& v);
// Stores v as element k of an integer item (kInt4 or kInt2); Io::kConvert
// when v does not fit the element's type.
int storeInt(const IoItem& it, int k, long long v);

}  // namespace recio_detail
