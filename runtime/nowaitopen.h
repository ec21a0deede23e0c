#pragma once
// Opening a file the user named without ever waiting on it or dying of it:
// a FIFO or a socket is refused (opening one waits for another program, and
// writing one after that program has gone ends in a broken pipe), and so is
// a device unless the caller can take one.
#include <string>

// The text of a refused kind, for messages: "not a regular file".
inline constexpr const char* kNotRegularText = "not a regular file";

// Opens NAME (FLAGS as for open(2); O_NONBLOCK, O_NOCTTY and O_CLOEXEC are
// added while opening) and keeps it only when it is a regular file or, with
// DEVICES, a character device (a printer, /dev/null).  Returns the descriptor
// with O_NONBLOCK cleared, or -1 with ERR the system error, or ERR 0 when the
// file is there but of a refused kind (nothing of it changed).
int openNoWait(const std::string& name, int flags, bool devices, int& err);

// A broken pipe is an ordinary write error (EPIPE) for the whole program,
// never the end of it: SIGPIPE is ignored (once; programs the program starts
// get the usual disposition back, screenlib/text/zosdirlist.cpp).
void ignoreBrokenPipes();
