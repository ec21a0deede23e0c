#pragma once
// Replacing a file whole.  Every writer that replaces a user's file builds
// the new contents in a work file ".<name>.XXXXXX" beside the file and puts
// it in place only when every write and the close succeeded, so a failure
// (a full disk, a file-size limit, a cancelled dialogue) leaves the old file
// as it was.  The work file's contents are on the disk before its name
// replaces the old one's.
//
// The file replaced is the one the name leads to: symbolic links are
// followed (also one that names a file not there yet), so the link stays a
// link and the file it names gets the new contents.  A file with more than
// one name (hard links) is rewritten in place at the commit, so that every
// name shows the new contents; its room is reserved before its first byte
// is changed, its old contents are kept whole and synced in a copy beside
// it (workFileKeptCopy) until the new ones are synced, and SIGTERM, SIGHUP
// and SIGINT wait until the copy is done.  The work file gets the
// permissions the file has (or, for a new file, those the process would
// give it) and is listed in the table of live files (runtime/livefiles.h)
// while it exists; it is made and listed with those signals waiting.
#include <sys/types.h>

#include <string>
#include <string_view>

struct WorkFile {
    std::string target;  // the file replaced: the name with its symbolic links followed
    std::string path;    // the work file beside it
    mode_t mode = 0644;  // the permissions the target has (or would get)
    bool exists = false;   // the target exists
    bool regular = true;   // the target is a regular file or not there yet
    bool inPlace = false;  // the target has other names: copied into at the commit
    std::string listed;    // the work file as the table of live files holds it
};

// The file NAME leads to: NAME with every symbolic link along the last part
// followed (at most 40), relative link texts taken against the link's
// directory.  NAME itself when it is not a link.
std::string workFileTarget(std::string_view name);

// Makes an empty work file for NAME.  Returns its descriptor (open for
// reading and writing; the caller closes it), or -1 with the system error in
// ERR, nothing made.  A target that exists and is not a regular file (a
// device) gets no work file: -1 with ERR = 0 and W.regular false, so the
// caller can write it directly.
int workFileCreate(std::string_view name, WorkFile& w, int& err);

// Puts the finished work file in place of the target (the work file is
// closed by then).  0 when done; otherwise the system error, the work file
// deleted and the target as it was (for a rewrite in place: put back from
// the kept copy; should even that fail, the kept copy stays).  A rewrite in
// place fails with EEXIST, nothing changed, while a kept copy from an
// earlier save is there (it may be the only whole copy of the file).
int workFileCommit(WorkFile& w);

// Where a rewrite in place keeps the old contents of TARGET while it runs:
// ".<name>.old" beside it.  Found there afterwards only when a save was cut
// short by kill -9 or a power loss (or could not put the old contents back).
std::string workFileKeptCopy(std::string_view target);

// Deletes the work file; the target stays as it was.
void workFileDiscard(WorkFile& w);

// The directory for files of this run that belong to no file of the user
// (pages handed to the printer, temporary plot files): the environment's
// TEMP, else TMP, else TMPDIR, else "/tmp"; ends with '/'.
std::string tempDirectory();
