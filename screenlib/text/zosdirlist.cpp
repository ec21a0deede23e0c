/*
 * Wraps POSIX calls for directories, time, environment, child programs, deletion and byte-stream
 * files behind the library's own text arguments. Most failures pass through osError, which stores
 * the system code and reports error 13; the byte-stream routines hand the code back to the caller
 * instead. Listing and wildcard deletion share searchDir and ZOsWildMatch, and the three run
 * routines end in runAndWait, which watches the child and the host window by turns. Two things
 * live from call to call: gZOs, with the listing filter and the cached command line, and
 * gZSysFiles, the set of descriptors that reads, writes and closes are checked against.
 */
#include "screenlib/text/zosdirlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <vector>

#include "platform/host.h"
#include "runtime/nowaitopen.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"

extern char** environ;

namespace {

// Only the command of ZOsRunProgram is held to this limit; paths are checked against PATH_MAX.
constexpr int kNameMax = kZWorkText;  // longest name or command handed to the system
constexpr int kNoMatch = ENOENT;      // "nothing found" (2, as the original system's code)

// Trimmed text from its first to its last non-blank (NUL counts as blank).
std::string_view trimmed(std::string_view s) {
    // Positions count from 1, and 0 means all blank. For "  ab " f is 3 and l is 4, so two
    // characters are taken from offset 2.
    int f = ZStrFirstNonBlank(s);
    if (f == 0) return {};
    int l = ZStrLength(s);
    return s.substr(std::size_t(f - 1), std::size_t(l - f + 1));
}

// The code is stored before the report, so it is already in place for whatever the report does
// with it.
void osError(int code) {
    gZError.system = code;
    ZLibErrorReport(13);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Sort key for listings. Only the first 255 bytes count, so names that differ later, or only in
// ASCII case, compare equal and the stable sort leaves them in directory order.
std::string upperKey(std::string_view s) {
    std::string u(s.substr(0, std::min<std::size_t>(s.size(), 255)));
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

bool hasWild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Splits "dir/pattern" at the last separator; dir keeps its trailing "/".
void splitPath(std::string_view path, std::string& dir, std::string& name) {
    std::size_t p = path.rfind('/');
    if (p == std::string_view::npos) {
        dir.clear();
        name = std::string(path);
    } else {
        dir = std::string(path.substr(0, p + 1));
        name = std::string(path.substr(p + 1));
    }
}

struct Entry {
    std::string name;
    bool is_dir;
};

// Reads the entries of dir that match pattern.  Returns 0 or errno.
int searchDir(const std::string& dir, std::string_view pattern, std::vector<Entry>& out) {
    // An empty dir is opened as ".", but the names passed to stat below are built without it.
    std::string d = dir.empty() ? std::string(".") : dir;
    DIR* dp = opendir(d.c_str());
    // Zero means success to the callers, so a failure without an errno becomes EIO.
    if (!dp) return errno ? errno : EIO;
    // Taken literally, "*.*" would demand a dot and miss a name such as "Makefile".
    if (pattern == "*.*") pattern = "*";
    while (dirent* de = readdir(dp)) {
        std::string_view n(de->d_name);
        if (!ZOsWildMatch(pattern, n)) continue;
        std::string full = (dir.empty() ? std::string() : dir) + std::string(n);
        struct stat st {};
        bool is_dir = false;
        // stat follows links, so a link to a directory counts as a directory. When stat fails, the
        // type in the directory entry decides, and a dangling link comes out as a file.
        if (stat(full.c_str(), &st) == 0)
            is_dir = S_ISDIR(st.st_mode);
        else if (de->d_type == DT_DIR)
            is_dir = true;
        out.push_back({std::string(n), is_dir});
    }
    closedir(dp);
    return 0;
}

// Words of a command line: blank-separated; a word that begins with a double
// quote runs to the next double quote (the quotes are not part of it).
std::vector<std::string> splitWords(std::string_view s) {
    std::vector<std::string> w;
    std::size_t i = 0, n = s.size();
    // The words of: ed "my file" x are ed, my file and x. A quote inside a word that did not begin
    // with one is an ordinary character.
    while (i < n) {
        while (i < n && (s[i] == ' ' || s[i] == '\0')) ++i;
        if (i >= n) break;
        if (s[i] == '"') {
            std::size_t j = s.find('"', i + 1);
            // An unclosed quote takes the rest of the line; i then becomes n + 1 and the loop
            // ends.
            if (j == std::string_view::npos) j = n;
            // An empty pair of quotes still yields an empty word, so the arguments after it keep
            // their numbers.
            w.emplace_back(s.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < n && s[j] != ' ' && s[j] != '\0') ++j;
            w.emplace_back(s.substr(i, j - i));
            i = j;
        }
    }
    return w;
}

// While a started program runs, the window is kept painted; every other
// event that arrives meanwhile is taken off unhandled.
void pumpWhileWaiting() {
    if (!haveHost()) return;
    Host& h = hostInstance();
    HostEvent ev;
    bool paint = false;
    // The queue is drained first and the window painted once, however many expose and resize
    // events were waiting.
    while (h.pollEvent(ev))
        if (ev.kind == HostEvent::Expose || ev.kind == HostEvent::Resize) paint = true;
    if (paint) h.presentNow();
}

// Starts argv[0] (looked up on PATH) and waits.  Returns 0 when it ran and
// ended with status 0, else the system code of the failure.
int runAndWait(const std::vector<std::string>& args) {
    // The pointers lead into the strings of args, which must therefore stay alive and unchanged
    // until the spawn has returned.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // With /dev/null as its input the child reads end of file at once and cannot take input meant
    // for this program.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // The program ignores broken pipes (runtime/nowaitopen.h); the started
    // one gets the usual disposition.
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&at, &def);
    // The signal set above takes effect only with this flag; an ignored signal would otherwise
    // stay ignored in the started program.
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &fa, &at, argv.data(), environ);
    posix_spawnattr_destroy(&at);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawnp returns its error code directly instead of leaving it in errno.
    if (rc != 0) return rc;
    // Wait in slices of 100 ms, keeping the window painted in between.
    int pfd = int(syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, which leaves time to serve the window
        // before asking again.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            if (pfd >= 0) close(pfd);
            return errno;
        }
        if (pfd >= 0) {
            // The process descriptor turns readable when the child ends, so the poll wakes early
            // and the next waitpid collects the status.
            pollfd p{pfd, POLLIN, 0};
            poll(&p, 1, 100);
        } else {
            // Without a process descriptor nothing can wake the wait early, so a shorter sleep of
            // 10 ms bounds the delay.
            timespec ts{0, 10 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
        pumpWhileWaiting();
    }
    if (pfd >= 0) close(pfd);
    // Exit statuses and errno values share one number range: a result of 2 can be ENOENT from the
    // spawn or a program that ended with status 2.
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? 0 : WEXITSTATUS(status);
    // A program ended by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return EIO;
}

// The byte-stream files opened by ZSysFileOpen and not yet closed (state
// kept from one call to the next); ZSysFileCloseAll gives the start.
std::set<int> gZSysFiles;

std::set<int>& openHandles() { return gZSysFiles; }

void readCommandLine() {
    if (gZOs.cmdline_read) return;
    // Set before the read, so a failed read is not tried again and the line then stays empty.
    gZOs.cmdline_read = 1;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line;
    std::size_t i = 0;
    while (i < all.size()) {
        std::size_t j = all.find('\0', i);
        if (j == std::string::npos) j = all.size();
        std::string word = all.substr(i, j - i);
        if (!line.empty()) line += ' ';
        // Words that hold a blank or are empty get quotes again, so that splitWords finds the same
        // words later: the arguments p, a b and an empty one become p "a b" "".
        if (word.find(' ') != std::string::npos || word.empty())
            line += '"' + word + '"';
        else
            line += word;
        i = j + 1;
    }
    gZOs.cmdline = line;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating NUL, so the length must come from n; on failure the module
    // name is empty.
    gZOs.module = n > 0 ? std::string_view(buf, std::size_t(n)) : std::string_view();
}

}  // namespace

bool ZOsWildMatch(std::string_view pattern, std::string_view name) {
    // Iterative match with one backtrack point for the last "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        // Tracing "*.c" against "a.c.c": the star first takes nothing, then "a", and ".c" matches
        // the middle. As the pattern is then used up with name left over, the star grows to "a."
        // and then "a.c", after which the last ".c" fits.
        if (p < pattern.size() &&
            (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Each return to the star lets it take one more character of the name and retries the
            // pattern behind it. Only the latest star needs this, since an earlier one gains
            // nothing by taking more.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void ZOsDirChange(std::string_view dir) {
    std::string_view d = trimmed(dir);
    // PATH_MAX includes the terminating NUL, so a path of exactly that size is already too long. A
    // blank name is not taken for the current directory: chdir receives an empty string and fails
    // with ENOENT.
    if (int(d.size()) >= PATH_MAX) {
        osError(ENAMETOOLONG);
        return;
    }
    std::string s(d);
    if (chdir(s.c_str()) != 0) osError(errno);
}

void ZOsDirCurrent(FTextRef dir) {
    // Cleared first, so that both error returns leave the text blank.
    dir = "";
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) {
        osError(errno);
        return;
    }
    std::string_view cwd(buf.data());
    if (int(cwd.size()) > dir.len()) {
        osError(ERANGE);
        return;
    }
    dir = cwd;
}

void ZOsDirFilter(std::string_view kinds) {
    // Both flags are rewritten by each call: a letter left out switches its kind off, and with
    // neither letter a listing returns no names.
    gZOs.list_files = ZStrOptionLetter(kinds, 'F') ? 1 : 0;
    gZOs.list_dirs = ZStrOptionLetter(kinds, 'D') ? 1 : 0;
}

void ZOsDirList(std::string_view dir, std::string_view pattern, ZTextArray names, int& count) {
    // count carries the room in and the result out, so it is read here and zeroed before the first
    // early return.
    int room = std::min(count, names.size);
    if (room < 0) room = 0;
    count = 0;
    std::string path(trimmed(dir));
    if (!path.empty() && path.back() != '/') path += '/';
    std::string_view pat = trimmed(pattern);
    path += pat.empty() ? std::string_view("*.*") : pat;
    if (int(path.size()) >= PATH_MAX) {  // as long as the system allows, as for files
        osError(ENAMETOOLONG);
        return;
    }
    std::string sdir, spat;
    splitPath(path, sdir, spat);
    std::vector<Entry> found;
    int err = searchDir(sdir, spat, found);
    if (err != 0) {
        osError(err);
        return;
    }
    std::vector<std::string> taken;
    bool too_long = false;
    for (const Entry& e : found) {
        if (e.is_dir ? !gZOs.list_dirs : !gZOs.list_files) continue;
        if (int(e.name.size()) > names.elem_len) {
            too_long = true;
            continue;
        }
        taken.push_back(e.name);
    }
    // Sorting comes before the cut to the room, so the names kept are the first in order and not
    // the first the directory happened to give.
    std::stable_sort(taken.begin(), taken.end(), [](const std::string& a, const std::string& b) {
        return upperKey(a) < upperKey(b);
    });
    // Reported once, however many names were left out; the names that fit are still stored.
    if (too_long) osError(ENAMETOOLONG);
    int n = int(taken.size());
    if (n > room) {
        n = room;
        // With five names and room for three, the first three are stored, count becomes 3 and
        // error 40 is raised.
        ZLibErrorReport(40);
    }
    for (int i = 0; i < n; ++i) names(i + 1) = taken[std::size_t(i)];
    count = n;
}

// The calendar time of the host (the headless host's is fixed).
static std::time_t timeOfDay() { return haveHost() ? hostInstance().timeOfDay() : std::time(nullptr); }

void ZOsDate(int& iyear, int& imonth, int& iday) {
    std::time_t t = timeOfDay();
    std::tm tm{};
    localtime_r(&t, &tm);
    // The calendar structure counts years from 1900 and months from 0, so 124 and 2 mean March
    // 2024.
    iyear = tm.tm_year + 1900;
    imonth = tm.tm_mon + 1;
    iday = tm.tm_mday;
}

void ZOsTime(int& ihour, int& iminute, int& isecond) {
    // The clock is read anew here, so a date and a time fetched by two calls around midnight can
    // belong to different days.
    std::time_t t = timeOfDay();
    std::tm tm{};
    localtime_r(&t, &tm);
    ihour = tm.tm_hour;
    iminute = tm.tm_min;
    isecond = tm.tm_sec;
}

void ZOsVariable(std::string_view name, FTextRef value) {
    value = "";
    int f = 0, l = 0;
    ZStrWordBounds(name, f, l);
    if (f == 0) return;
    std::string n(name.substr(std::size_t(f - 1), std::size_t(l - f + 1)));
    const char* v = std::getenv(n.c_str());
    // An unset variable leaves the value blank and raises no error; only a value that is too long
    // does, and that one leaves gZError.system untouched here.
    if (!v) return;
    std::string_view sv(v);
    if (int(sv.size()) > value.len()) {
        ZLibErrorReport(65);
        return;
    }
    value = sv;
}

void ZOsDelay(int n) {
    if (n > 0) ZHostTimerWait(n);
}

void ZOsRunProgram(std::string_view command) {
    std::string_view c = trimmed(command);
    if (c.empty()) return;
    if (int(c.size()) > kNameMax) {
        osError(ENAMETOOLONG);
        return;
    }
    // No shell takes part, so a "*" or "$" in the command reaches the program as it stands.
    std::vector<std::string> args = splitWords(c);
    if (args.empty()) return;
    int rc = runAndWait(args);
    if (rc != 0) osError(rc);
}

void ZOsRunArgs(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty()) return;
    int rc = runAndWait(args);
    if (rc != 0) osError(rc);
}

void ZOsShellCommand(std::string_view command) {
    std::string_view c = trimmed(command);
    if (c.empty()) return;
    // The command is a single argument of the shell. A command the shell cannot find is therefore
    // reported with its status 127, not with ENOENT.
    int rc = runAndWait({"/bin/sh", "-c", std::string(c)});
    if (rc != 0) osError(rc);
}

std::string ZOsShellQuote(std::string_view name) {
    // Inside single quotes the shell takes every character literally except the quote itself,
    // which must close the quotes, stand escaped and open them again. An empty name gives '' and
    // so remains an argument.
    std::string q = "'";
    for (char c : name) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

void ZOsDeleteFiles(std::string_view path) {
    std::string_view p = trimmed(path);
    if (p.empty()) return;
    if (int(p.size()) >= PATH_MAX) {
        osError(ENAMETOOLONG);
        return;
    }
    std::string dir, pat;
    splitPath(p, dir, pat);
    // Only the last path part is tested; a "*" in the directory part is taken literally.
    if (!hasWild(pat)) {
        // An exact name deletes exactly that file, as typed.
        std::string full(p);
        struct stat st {};
        if (stat(full.c_str(), &st) != 0) {
            osError(errno);
            return;
        }
        // std::remove would also delete an empty directory, so directories are turned away first,
        // with the code for "nothing found".
        if (S_ISDIR(st.st_mode)) {
            osError(kNoMatch);
            return;
        }
        if (std::remove(full.c_str()) != 0) osError(errno);
        return;
    }
    std::vector<Entry> found;
    // The match ignores case, so "*.txt" also deletes "A.TXT".
    int err = searchDir(dir, pat, found);
    if (err != 0) {
        osError(err);
        return;
    }
    bool any = false;
    for (const Entry& e : found) {
        if (e.is_dir) continue;
        // Set before the deletion, so a match that cannot be deleted raises its own error but not
        // "nothing found" as well.
        any = true;
        std::string full = dir + e.name;
        if (std::remove(full.c_str()) != 0) osError(errno);
    }
    if (!any) osError(kNoMatch);
}

int ZSysPlatform() {
    // Zero stands for "not asked yet".
    if (gZOs.platform == 0) gZOs.platform = 4;
    return gZOs.platform;
}

int ZOsSystemValue(int k) {
    if (k == 3) {
        utsname u{};
        if (uname(&u) != 0) return 0;
        int major = 0, minor = 0;
        // A release of "5.15.0" gives 515 and "6.1.0" gives 601; a release that does not start
        // with a number gives 0.
        std::sscanf(u.release, "%d.%d", &major, &minor);
        return major * 100 + minor;
    }
    if (k == 6) return '/';
    return 0;
}

int ZOsCommandArgs(int k, FTextRef text) {
    readCommandLine();
    std::vector<std::string> words = splitWords(gZOs.cmdline.view());
    // The first word is the program itself, so words[k] is argument k and the count is one less
    // than the words.
    int nargs = words.empty() ? 0 : int(words.size()) - 1;
    if (k == -1) return nargs;
    text = "";
    // The program name comes from the link read in readCommandLine, not from the first word, which
    // is whatever the starter passed.
    if (k == 0)
        text = gZOs.module.trimmed();
    else if (k > 0 && k <= nargs)
        text = words[std::size_t(k)];
    return 0;
}

void ZSysFileOpen(std::string_view name, int mode, int& handle, int& error) {
    handle = -1;
    error = 0;
    std::string_view n = trimmed(name);
    if (n.empty()) {
        error = ENOENT;
        return;
    }
    if (int(n.size()) >= PATH_MAX) {  // a file name may be as long as the system allows
        error = ENAMETOOLONG;
        return;
    }
    int flags;
    switch (mode) {
        case 0:
            flags = O_RDONLY;
            break;
        case 1:
            flags = O_WRONLY | O_CREAT | O_TRUNC;
            break;
        // Unlike mode 1, this neither creates nor empties the file.
        case 2:
            flags = O_RDWR;
            break;
        case 3:
            flags = O_WRONLY;
            break;
        default:
            error = EINVAL;
            return;
    }
    std::string s(n);
    // O_CLOEXEC keeps the descriptor out of programs started by the run routines. openNoWait fills
    // error itself, so errno is consulted only for the other modes.
    int fd = mode == 3 ? openNoWait(s, flags, true, error) : ::open(s.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (mode != 3) error = errno;
        return;
    }
    openHandles().insert(fd);
    handle = fd;
}

namespace {
// Shared by both read routines. It loops because read may deliver less than asked; at end of file
// done is smaller than count with error 0. After a failure done is 0, though earlier rounds may
// have filled part of the buffer and moved the file position.
void readBytes(int handle, char* p, int cap, int count, int& done, int& error) {
    done = 0;
    error = 0;
    if (!openHandles().count(handle)) {
        error = EBADF;
        return;
    }
    if (count > cap) count = cap;
    int got = 0;
    while (got < count) {
        ssize_t r = ::read(handle, p + got, std::size_t(count - got));
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return;  // done stays 0
        }
        if (r == 0) break;
        got += int(r);
    }
    done = got;
}
}  // namespace

void ZSysFileRead(int handle, FView1<unsigned char> buffer, int count, int& done, int& error) {
    readBytes(handle, reinterpret_cast<char*>(buffer.data()), buffer.size(), count, done, error);
}

void ZSysFileReadChars(int handle, FTextRef buffer, int count, int& done, int& error) {
    // Characters beyond done keep their old content; the buffer is not blank-padded.
    readBytes(handle, buffer.data(), buffer.len(), count, done, error);
}

void ZSysFileWriteChars(int handle, std::string_view buffer, int count, int& done, int& error) {
    done = 0;
    error = 0;
    if (!openHandles().count(handle)) {
        error = EBADF;
        return;
    }
    if (count > int(buffer.size())) count = int(buffer.size());
    int put = 0;
    // A write may take only part of the data, so the rest is offered again. If a later round
    // fails, done is 0 although earlier bytes have already gone out.
    while (put < count) {
        ssize_t r = ::write(handle, buffer.data() + put, std::size_t(count - put));
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return;
        }
        put += int(r);
    }
    done = put;
}

int ZSysFileClose(int handle) {
    // The handle is forgotten before the close, so it is refused afterwards even when the close
    // reports an error.
    if (!openHandles().erase(handle)) return EBADF;
    // On Linux the descriptor is already released when close is interrupted, so EINTR counts as
    // success; a second close could hit a file opened since under the same number.
    return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

void ZSysFileCloseAll() {
    for (int fd : gZSysFiles) ::close(fd);
    gZSysFiles.clear();
}
