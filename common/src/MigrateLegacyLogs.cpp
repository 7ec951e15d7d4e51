#include "common/MigrateLegacyLogs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/AppendFile.h"
#include "common/LogLocations.h"
#include "common/MigrationSteps.h"
#include "common/WriteAll.h"
#include "vantor/FileSystem.h"
#include "vantor/RegularFile.h"
#include "vantor/TimeHandler.h"

namespace {

// Not an errno value: the error of a legacy log that has another name somewhere.
constexpr int kMoreThanOneName = -1;

std::string Reason(int error) {
  if (error == kMoreThanOneName) return "it has more than one name";
  if (error == ELOOP) return "it is a symbolic link";
  if (error == EISDIR || error == EINVAL) return "it is not a regular file";
  return std::strerror(error);
}

// The lines a migration adds to the current error log about legacy entries that stay where
// they are. They are written once every append is over, so that none runs into an append that
// a stopped start left for this one to check.
struct Notes {
  std::vector<std::string> lines;

  void LeftInPlace(const std::string& entry, const std::string& reason) {
    lines.push_back("legacy log " + entry + " left in place: " + reason);
  }
  void Add(const std::string& entry, const std::string& what) {
    lines.push_back("legacy log " + entry + ": " + what);
  }
};

// Nothing more happens when the error log cannot take them.
void WriteNotes(FileSystem* file_system, const std::string& current_folder, const Notes& notes) {
  if (notes.lines.empty()) return;
  std::string folder = current_folder;
  std::string prepared;
  if (file_system->PrepareDirectory(folder, prepared) != 0) return;
  const int fd =
      vantor::OpenRegularFile(current_folder + LogLocations::LOG_BASE_NAME +
                                  LogLocations::LOG_ERRORS_SUFFIX + LogLocations::LOG_EXTENSION,
                              O_WRONLY | O_CREAT | O_APPEND, LogLocations::LOG_FILE_MODE);
  if (fd < 0) return;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  TimeHandler* time = get_time_handler();
  const std::string stamp = time != nullptr ? time->ToText(now) : std::to_string(now);
  for (const std::string& line : notes.lines) {
    const std::string text = stamp + " " + line + "\n";
    if (!WriteAll(fd, text.data(), text.size())) break;  // the notes are lost, nothing else
  }
  close(fd);
}

enum MoveResult {
  MOVE_NOTHING = 0,  // no log at that name
  MOVE_DONE = 1,     // appended whole and removed
  MOVE_KEPT = 2,     // left in the legacy folder (noted in the error log)
};

// Appends may still come while a log is copied. A program writing through the name makes a
// new log there once the old one is aside; one that holds the file open goes on writing into
// it where it now lies, so the copy's end waits until no one holds it open for writing any
// more (or, where that cannot be told, until it has been quiet this long).
const std::chrono::milliseconds kWriterQuiet(50);
// A name that keeps coming back is left for the next start, with its folder.
const int kRoundsPerName = 4;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Present(int folder, const std::string& name) {
  struct stat info;
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// What a start notes beside a current log before it appends a legacy log to it, and again
// when it stops with part of it appended, so that the next start neither appends a part twice
// nor leaves one out. One line: state, the legacy file aside (device, inode), how much of it
// the log holds, the log (device, inode) and its length, then the legacy file's path for a
// person who finds the note.
struct Journal {
  // "copying": an append of the legacy file from `copied` on began at the log's `length`,
  // and whatever of it the log holds beyond that length may be cut. "copied": no append is
  // under way; the log holds the legacy file up to `copied`, and anything it has gained since
  // is someone else's.
  bool copying = true;
  uint64_t legacy_device = 0;
  uint64_t legacy_inode = 0;
  int64_t copied = 0;
  uint64_t log_device = 0;
  uint64_t log_inode = 0;
  int64_t length = 0;
};

enum JournalState { JOURNAL_NONE, JOURNAL_READ, JOURNAL_BAD };

const char kCopying[] = "copying";
const char kCopied[] = "copied";

// One legacy log and the names that go with it.
struct LegacyLog {
  std::string name;         // in the legacy folder
  std::string aside;        // in the legacy folder, while it is being appended
  std::string destination;  // the current log of the same name
  std::string journal;      // the note beside the current log
};

// One start's migration.
struct Migration {
  FileSystem* file_system = nullptr;
  int folder = -1;            // the legacy folder, open
  std::string legacy_folder;  // its path, with the trailing "/"
  std::string current_folder;
  bool folder_ready = false;  // the current folder exists
  Notes notes;
};

JournalState ReadJournal(const LegacyLog& log, Journal* journal) {
  const int fd = vantor::OpenRegularFile(log.journal, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? JOURNAL_NONE : JOURNAL_BAD;
  char text[4096];
  const ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (got <= 0) return JOURNAL_BAD;
  text[got] = '\0';
  char state[16];
  uintmax_t legacy_device, legacy_inode, log_device, log_inode;
  intmax_t copied, length;
  if (std::sscanf(text, "%15s %ju %ju %jd %ju %ju %jd", state, &legacy_device, &legacy_inode,
                  &copied, &log_device, &log_inode, &length) != 7 ||
      (std::strcmp(state, kCopying) != 0 && std::strcmp(state, kCopied) != 0) || copied < 0 ||
      length < 0) {
    return JOURNAL_BAD;
  }
  journal->copying = std::strcmp(state, kCopying) == 0;
  journal->legacy_device = legacy_device;
  journal->legacy_inode = legacy_inode;
  journal->copied = copied;
  journal->log_device = log_device;
  journal->log_inode = log_inode;
  journal->length = length;
  return JOURNAL_READ;
}

// Replaces the note whole (written beside it, then renamed over it), and only once it is on
// the disk.
bool WriteJournal(const Migration& migration, const LegacyLog& log, const Journal& journal) {
  const std::string written = log.journal + ".new";
  const int fd = vantor::OpenRegularFile(written, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const std::string text =
      std::string(journal.copying ? kCopying : kCopied) + " " +
      std::to_string(journal.legacy_device) + " " + std::to_string(journal.legacy_inode) + " " +
      std::to_string(journal.copied) + " " + std::to_string(journal.log_device) + " " +
      std::to_string(journal.log_inode) + " " + std::to_string(journal.length) + " " +
      migration.legacy_folder + log.aside + "\n";
  bool written_whole = WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  close(fd);
  written_whole = written_whole && rename(written.c_str(), log.journal.c_str()) == 0;
  if (!written_whole) {
    unlink(written.c_str());
    return false;
  }
  const int folder = open(migration.current_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    if (fsync(folder) != 0) {
      // The note stands; only a power cut could take its name back now.
    }
    close(folder);
  }
  return true;
}

void RemoveJournal(const LegacyLog& log) {
  unlink(log.journal.c_str());
  unlink((log.journal + ".new").c_str());
}

bool PrepareCurrentFolder(Migration& migration) {
  // The service creates the current folder only when it first writes; the legacy log
  // must not wait for that, or it would be lost with its folder.
  if (!migration.folder_ready) {
    std::string current = migration.current_folder;
    std::string prepared;
    migration.folder_ready = migration.file_system->PrepareDirectory(current, prepared) == 0;
  }
  return migration.folder_ready;
}

// Whether `log` from `begin` to `end` is the start of an append of `legacy` from `from` on:
// the line end an append on a new line puts first, then the legacy file's bytes.
bool IsAppendOf(int log, off_t begin, off_t end, int legacy, off_t from) {
  char last = '\n';
  if (begin > 0 && pread(log, &last, 1, begin - 1) != 1) return false;
  if (last != '\n') {
    char line_end = 0;
    if (pread(log, &line_end, 1, begin) != 1 || line_end != '\n') return false;
    ++begin;
  }
  char in_log[64 * 1024];
  char in_legacy[sizeof(in_log)];
  while (begin < end) {
    const size_t size = static_cast<size_t>(std::min<off_t>(end - begin, sizeof(in_log)));
    if (pread(log, in_log, size, begin) != static_cast<ssize_t>(size) ||
        pread(legacy, in_legacy, size, from) != static_cast<ssize_t>(size) ||
        std::memcmp(in_log, in_legacy, size) != 0) {
      return false;
    }
    begin += static_cast<off_t>(size);
    from += static_cast<off_t>(size);
  }
  return true;
}

// An append that a stopped start had under way: what of it reached the current log is cut,
// so that it is made again whole. Only what is that append's own is cut; a log that holds
// anything else there is left as it is, noted, and the append follows it. False when the cut
// could not be made.
bool CutBackStoppedAppend(Migration& migration, const LegacyLog& log, const Journal& journal,
                          int legacy) {
  const int out = vantor::OpenRegularFile(log.destination, O_RDWR);
  // Gone, or no log any more: the append starts anew on whatever takes its name.
  if (out < 0) return true;
  struct stat info;
  bool cut = true;
  if (fstat(out, &info) == 0 && info.st_dev == journal.log_device &&
      info.st_ino == journal.log_inode && info.st_size > journal.length) {
    if (IsAppendOf(out, journal.length, info.st_size, legacy, journal.copied)) {
      cut = ftruncate(out, journal.length) == 0 && fsync(out) == 0;
      if (cut) PassMigrationStep("log cut back");
    } else {
      migration.notes.Add(migration.legacy_folder + log.aside,
                          log.destination +
                              " changed after a start stopped appending it there; it is "
                              "appended again from byte " +
                              std::to_string(journal.copied) + " after what that log holds");
    }
  }
  close(out);
  return cut;
}

// The rest of `legacy`, from where it stands, when the current log did not take it: into a
// new file aside for the next start.
void KeepRest(Migration& migration, const LegacyLog& log, int legacy) {
  const off_t from = lseek(legacy, 0, SEEK_CUR);
  struct stat info;
  if (from < 0 || fstat(legacy, &info) != 0 || info.st_size <= from) return;
  const std::string aside = migration.legacy_folder + log.aside;
  const int out = vantor::OpenRegularFileAt(
      migration.folder, log.aside, O_WRONLY | O_CREAT | O_EXCL, LogLocations::LOG_FILE_MODE);
  bool kept = out >= 0;
  char block[64 * 1024];
  while (kept) {
    const ssize_t got = read(legacy, block, sizeof(block));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      kept = got == 0;
      break;
    }
    kept = WriteAll(out, block, static_cast<size_t>(got));
  }
  kept = kept && fsync(out) == 0;
  const int error = errno;
  if (out >= 0) close(out);
  const std::string appended = std::to_string(info.st_size - from) + " bytes appended to " +
                               migration.legacy_folder + log.name + " at the end of its move";
  migration.notes.LeftInPlace(aside, kept
                                         ? appended + ", which " + log.destination + " did not take"
                                         : appended + ": they could not be kept (" +
                                               std::strerror(error) + "), some are lost");
}

// Appends the legacy log open as `legacy` (`opened` its status), from byte `from` on, to its
// current log, with the journal ahead of every change to that log. A log this start moved
// aside (`fresh`) goes back to its name when nothing of it could be appended.
MoveResult AppendAside(Migration& migration, const LegacyLog& log, int legacy,
                       const struct stat& opened, off_t from, bool fresh) {
  const std::string source = migration.legacy_folder + log.name;
  const auto put_back = [&]() {
    // Back at its name unless a new log is there already; then it waits aside for the next
    // start, which takes it before the newer one.
    if (fresh) {
      renameat2(migration.folder, log.aside.c_str(), migration.folder, log.name.c_str(),
                RENAME_NOREPLACE);
    }
    close(legacy);
    return MOVE_KEPT;
  };
  if (!PrepareCurrentFolder(migration)) return put_back();
  if (lseek(legacy, from, SEEK_SET) != from) {
    migration.notes.LeftInPlace(source, std::strerror(errno));
    return put_back();
  }

  Journal journal;
  journal.legacy_device = opened.st_dev;
  journal.legacy_inode = opened.st_ino;
  journal.copied = from;
  bool journal_written = false;
  off_t length_before = 0;
  AppendOptions options;
  // A log torn mid-line would otherwise run into the legacy log's first block.
  options.start = APPEND_ON_A_NEW_LINE;
  options.quiet = kWriterQuiet;
  options.before_first_byte = [&](const struct stat& destination) {
    journal.log_device = destination.st_dev;
    journal.log_inode = destination.st_ino;
    journal.length = length_before = destination.st_size;
    journal_written = WriteJournal(migration, log, journal);
    if (journal_written) PassMigrationStep("journal written");
    return journal_written;
  };
  const AppendFileResult result = AppendDescriptor(log.destination, legacy, options);

  if (result == APPEND_FILE_FAILED) {
    if (!journal_written) {
      migration.notes.LeftInPlace(source, "its note " + log.journal + " cannot be written");
      return put_back();
    }
    // Taken back: the log is as before, and the legacy log as before the append. A log that
    // could not be taken back keeps the note of the append for the next start to cut.
    struct stat now;
    const bool taken_back = lstat(log.destination.c_str(), &now) == 0
                                ? now.st_size == length_before
                                : errno == ENOENT && length_before == 0;
    migration.notes.LeftInPlace(source, "it cannot be appended to " + log.destination);
    if (!taken_back) {
      close(legacy);
      return MOVE_KEPT;
    }
    if (from == 0) {
      RemoveJournal(log);
      return put_back();
    }
    journal.copying = false;
    WriteJournal(migration, log, journal);
    close(legacy);
    return MOVE_KEPT;
  }

  journal.copied = lseek(legacy, 0, SEEK_CUR);
  struct stat after;
  const bool log_known = lstat(log.destination.c_str(), &after) == 0;
  if (log_known) journal.length = after.st_size;
  journal.copying = false;
  if (result == APPEND_FILE_STILL_WRITTEN) {
    // A note that cannot be written leaves the one of the append, from which the next start
    // makes it again.
    if (log_known && WriteJournal(migration, log, journal)) PassMigrationStep("journal settled");
    close(legacy);
    migration.notes.LeftInPlace(
        source, "it is still being written; " + std::to_string(journal.copied - from) +
                    " more bytes of it are in " + log.destination + ", the rest waits in " +
                    migration.legacy_folder + log.aside + " for the next start");
    return MOVE_KEPT;
  }

  // Appended: gone from the legacy folder at once, so that a folder kept for the other log
  // never brings this one in a second time.
  struct stat still;
  if (fstatat(migration.folder, log.aside.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(still, opened) && unlinkat(migration.folder, log.aside.c_str(), 0) != 0) {
    const int error = errno;
    if (log_known) WriteJournal(migration, log, journal);
    close(legacy);
    migration.notes.LeftInPlace(source,
                                std::string("it cannot be removed: ") + std::strerror(error));
    return MOVE_KEPT;
  }
  PassMigrationStep("legacy log removed");
  // What a writer added between the last look and the removal; nowhere else to be found.
  MoveResult result_of_move = MOVE_DONE;
  if (AppendDescriptor(log.destination, legacy) != APPEND_FILE_DONE) {
    KeepRest(migration, log, legacy);
    result_of_move = MOVE_KEPT;
  }
  PassMigrationStep("caught up");
  RemoveJournal(log);
  PassMigrationStep("journal removed");
  close(legacy);
  return result_of_move;
}

// A second name for a file elsewhere (a hard link) would bring that file's content into a
// log that everyone may read.
int CheckOpened(int legacy, struct stat* opened) {
  if (fstat(legacy, opened) != 0) return errno;
  return opened->st_nlink > 1 ? kMoreThanOneName : 0;
}

// What a stopped start left aside, taken first: from where its journal says, or whole.
MoveResult TakeAside(Migration& migration, const LegacyLog& log) {
  Journal journal;
  const JournalState state = ReadJournal(log, &journal);
  const std::string aside = migration.legacy_folder + log.aside;
  const int legacy = vantor::OpenRegularFileAt(migration.folder, log.aside, O_RDONLY);
  struct stat opened;
  const int error = legacy < 0 ? errno : CheckOpened(legacy, &opened);
  if (error != 0) {
    if (legacy >= 0) close(legacy);
    if (error != ENOENT) {
      migration.notes.LeftInPlace(aside, Reason(error));
      return MOVE_KEPT;
    }
    // Removed once it was all in the log: its note is done with.
    if (state != JOURNAL_NONE) RemoveJournal(log);
    return MOVE_NOTHING;
  }
  off_t from = 0;
  if (state == JOURNAL_READ && journal.legacy_device == opened.st_dev &&
      journal.legacy_inode == opened.st_ino) {
    if (journal.copied > opened.st_size) {
      close(legacy);
      migration.notes.LeftInPlace(aside, "it is shorter than its note " + log.journal + " says");
      return MOVE_KEPT;
    }
    if (journal.copying && !CutBackStoppedAppend(migration, log, journal, legacy)) {
      close(legacy);
      migration.notes.LeftInPlace(
          aside, "an append stopped before cannot be taken back from " + log.destination);
      return MOVE_KEPT;
    }
    from = static_cast<off_t>(journal.copied);
  } else if (state == JOURNAL_READ) {
    // About a file that is gone: this one was never appended.
    RemoveJournal(log);
  } else if (state == JOURNAL_BAD) {
    close(legacy);
    migration.notes.LeftInPlace(aside, "its note " + log.journal + " cannot be read");
    return MOVE_KEPT;
  }
  return AppendAside(migration, log, legacy, opened, from, false);
}

// The legacy log at its name is first renamed aside in the same folder, so that what is
// appended meanwhile either lands in the file being copied or in a new file at the name that
// a later round takes.
MoveResult MoveAndAppend(Migration& migration, const LegacyLog& log) {
  const int legacy = vantor::OpenRegularFileAt(migration.folder, log.name, O_RDONLY);
  struct stat opened;
  int error = legacy < 0 ? errno : CheckOpened(legacy, &opened);
  if (error == 0) {
    struct stat moved;
    if (renameat2(migration.folder, log.name.c_str(), migration.folder, log.aside.c_str(),
                  RENAME_NOREPLACE) != 0) {
      error = errno;
    } else if (fstatat(migration.folder, log.aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
               !SameFile(moved, opened)) {
      // Something else took the name between the open and the rename: it goes back.
      renameat2(migration.folder, log.aside.c_str(), migration.folder, log.name.c_str(),
                RENAME_NOREPLACE);
      error = EBUSY;
    }
  }
  if (error != 0) {
    if (legacy >= 0) close(legacy);
    // A missing legacy log is skipped; anything else at its place is kept.
    if (error == ENOENT) return MOVE_NOTHING;
    migration.notes.LeftInPlace(migration.legacy_folder + log.name, Reason(error));
    return MOVE_KEPT;
  }
  PassMigrationStep("moved aside");
  return AppendAside(migration, log, legacy, opened, 0, true);
}

}  // namespace

// Everything of the legacy folder goes with it but its logs: a program that writes a log line
// by line makes the file again at any moment, also after the last look, and a log made so
// keeps the folder, with the log, for the next start.
void RemoveLegacyFolder(const Migration& migration, const std::vector<LegacyLog>& logs,
                        const std::string& legacy_path) {
  const int listed = dup(migration.folder);
  DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
  if (dir == nullptr) {
    if (listed >= 0) close(listed);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool log_name = std::any_of(logs.begin(), logs.end(), [&](const LegacyLog& log) {
      return name == log.name || name == log.aside;
    });
    if (!log_name) names.push_back(name);
  }
  closedir(dir);
  PassMigrationStep("removing the legacy folder");
  // Through the folder as opened, so that a link put at the legacy folder's path meanwhile
  // never has a folder elsewhere emptied.
  const std::string opened = "/proc/self/fd/" + std::to_string(migration.folder) + "/";
  for (const std::string& name : names) {
    struct stat info;
    if (fstatat(migration.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      migration.file_system->RemoveDirectory(opened + name);
    } else {
      unlinkat(migration.folder, name.c_str(), 0);
    }
  }
  // Not emptied further: a log there now makes this fail, and the folder stays.
  rmdir(legacy_path.c_str());
}

void MigrateLegacyLogs() {
  Migration migration;
  migration.file_system = get_filesystem();
  const std::string root = migration.file_system->GetSystemDrive();
  migration.legacy_folder = root + LogLocations::LEGACY_LOG_FOLDER;
  migration.current_folder = root + LogLocations::LOG_FOLDER;
  std::vector<LegacyLog> logs;
  for (const std::string& name : {LogLocations::LOG_BASE_NAME + LogLocations::LOG_EXTENSION,
                                  LogLocations::LOG_BASE_NAME + LogLocations::LOG_ERRORS_SUFFIX +
                                      LogLocations::LOG_EXTENSION}) {
    logs.push_back({name, "." + name + ".moving", migration.current_folder + name,
                    migration.current_folder + "." + name + ".migrating"});
  }

  // The programs run as root and anyone may have made the legacy folder: it is opened
  // without following a link (and without the trailing "/", which would follow one), and
  // its logs are taken through it, so that a link never brings another file's content in
  // nor has a file elsewhere removed.
  const std::string legacy_path =
      migration.legacy_folder.substr(0, migration.legacy_folder.size() - 1);
  migration.folder = open(legacy_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (migration.folder < 0) {
    const int error = errno;
    struct stat info;
    // Nothing at the legacy place: nothing to migrate, and nothing is created. A note left
    // about a legacy log that went with its folder is of no use any more.
    if (lstat(legacy_path.c_str(), &info) != 0) {
      for (const LegacyLog& log : logs) RemoveJournal(log);
      return;
    }
    migration.notes.LeftInPlace(legacy_path, S_ISLNK(info.st_mode)    ? Reason(ELOOP)
                                             : !S_ISDIR(info.st_mode) ? "it is not a folder"
                                                                      : Reason(error));
    WriteNotes(migration.file_system, migration.current_folder, migration.notes);
    return;
  }

  bool everything_appended = true;
  for (const LegacyLog& log : logs) {
    // Older than anything at the name, so it goes first, and the name waits when it stays.
    if (TakeAside(migration, log) == MOVE_KEPT) {
      everything_appended = false;
      continue;
    }
    for (int round = 0; round < kRoundsPerName; ++round) {
      const MoveResult result = MoveAndAppend(migration, log);
      if (result == MOVE_NOTHING) break;
      if (result == MOVE_KEPT) {
        everything_appended = false;
        break;
      }
    }
  }
  // A log made again since its last round stays for the next start.
  for (const LegacyLog& log : logs) {
    if (Present(migration.folder, log.name) || Present(migration.folder, log.aside)) {
      everything_appended = false;
    }
  }
  if (everything_appended) RemoveLegacyFolder(migration, logs, legacy_path);
  close(migration.folder);
  WriteNotes(migration.file_system, migration.current_folder, migration.notes);
}
