#pragma once
// Files the program makes for itself (pages for the printer, the hard copy's
// spool file, the custom plot's snapshots): always made new, with O_EXCL, so
// that no name is ever opened through a symbolic link or over a file that
// was there before, whoever put it there.  Links are followed only for the
// names the user gave (runtime/workfile.h); a file made here is written
// through the descriptor it was made with, or opened again only after
// checking that the name still leads to that very file.
#include <sys/types.h>

#include <string>
#include <string_view>

// Makes NAME new (O_CREAT | O_EXCL | O_NOFOLLOW, for reading and writing,
// close-on-exec) with MODE less the umask.  Returns the descriptor, or -1 with
// the system error in ERR (EEXIST when anything has the name: a file, a
// folder or a link, dangling or not); nothing is changed then.
int ownFileCreate(std::string_view name, int& err, mode_t mode = 0666);

// Makes a new file in DIR named PREFIX, six random letters and digits, SUFFIX
// (mkstemps: O_EXCL, mode 0600).  Returns the descriptor and the name in
// PATH, or -1 with the system error in ERR and PATH the name asked for (the
// X's in place of the random part).
int ownFileCreateUnique(std::string_view dir, std::string_view prefix, std::string_view suffix,
                        std::string& path, int& err);

// Whether NAME still leads to the file open as FD (same device and inode,
// and NAME itself is not a symbolic link).
bool ownFileSame(std::string_view name, int fd);

// Whether anything has the name NAME, a dangling link included.
bool ownFileTaken(std::string_view name);

// Writes all of DATA to FD (restarting after a signal); false with the
// system error in ERR when a write failed.
bool ownFileWriteAll(int fd, std::string_view data, int& err);

// Copies the whole of the file FROM into FD from its current position.
// False with the system error in ERR when the read or a write failed.
bool ownFileCopyInto(std::string_view from, int fd, int& err);
