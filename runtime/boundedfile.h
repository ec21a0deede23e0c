#pragma once
// Files the program reads whole that a name typed or configured leads to (a
// parameter file, the PostScript prolog, the screen library's settings): only
// regular files, and only up to a bound that no real one reaches.  A FIFO, a
// device, a directory or an overlong file is refused with the reason, so that
// no reader waits without end or grows its memory without end.
#include <string>

// Why NAME cannot be read as a regular file of at most MAXBYTES bytes
// ("not found", "not a regular file", "larger than N bytes"); empty when it
// can.  Looks at the name only (stat): never opens it.
std::string regularFileProblem(const std::string& name, long long maxBytes);

// Opens NAME for reading when it is a regular file of at most MAXBYTES bytes:
// the file is opened without waiting (a FIFO without a writer or a device is
// never waited for) and then checked, so the file checked is the file read.
// Returns the descriptor (close-on-exec) or -1 with PROBLEM set as above.
int openRegularFile(const std::string& name, long long maxBytes, std::string& problem);

// Reads the descriptor FD (from openRegularFile) to its end into TEXT, never
// more than MAXBYTES bytes: a file that has grown past the bound since it
// was checked gives the bound's reason (TEXT then empty).  FD stays open.
std::string readOpenedFile(int fd, long long maxBytes, std::string& text);

// Reads the whole of NAME into TEXT under the same rule; a file that grows
// past MAXBYTES while it is read is refused too.  Returns the reason it was
// not read (TEXT then empty), or an empty string.
std::string readRegularFile(const std::string& name, long long maxBytes, std::string& text);

// The reason for a bound, as the messages word it: "larger than 1 MB".
std::string sizeBoundText(long long maxBytes);
