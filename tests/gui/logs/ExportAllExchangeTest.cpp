// An export of all entries over an earlier export of the same name: a failure partway, a stop
// or a kill at any moment leaves the earlier export (index, pages, pictures) as it was, or the
// whole new one, never a mix; what it leaves beside is put right by the next export of the name.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QResource>
#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "core/FileBeside.h"
#include "logs/export/ExportFolders.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

namespace {

using harvel_test::TempFolder;

const QString kStatuses = QStringLiteral(":/kavri/Resources/Images/Statuses/");
// The error dialog of an export that something changed under: its own text, not the caller's.
const QString kChangedMeanwhile = QStringLiteral("E/LOG_SAVE_FOLDER_CHANGED ");

// `count` entries that all share one id, so that two exports write pages of the same names;
// `kind` tells the two apart in every page and in the pictures they use.
QVector<HtmlLogEntry> Entries(const QString& kind, int count, int long_one = -1) {
  QVector<HtmlLogEntry> entries;
  const bool earlier = kind == QStringLiteral("earlier");
  for (int n = 0; n < count; ++n) {
    HtmlLogEntry entry;
    entry.id_ = QStringLiteral("run");
    entry.title_ = kind + QString::number(n);
    entry.date_ = QStringLiteral("5/1/2024 12:00:00 PM");
    entry.status_ = earlier ? ENTRY_FAILED : ENTRY_SUCCESS;
    entry.html_ = "<img src='" + kStatuses + (earlier ? "icn_Error_big.png" : "icn_OK_big.png") +
                  "'><p>" + kind + " page " + QString::number(n) + "</p>";
    if (n == long_one) entry.html_ += QString(100 * 1024, QLatin1Char('x'));
    entries.push_back(entry);
  }
  return entries;
}

// Everything under `folder`, hidden names included and links not followed: each path with the
// bytes of a file, "folder", "link to" its target, "fifo" or "socket".
using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const QString& folder) {
  Snapshot shot;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const std::string name = QDir(folder).relativeFilePath(path).toStdString();
    struct stat info;
    if (lstat(QFile::encodeName(path).constData(), &info) != 0) {
      shot[name] = "gone";
    } else if (S_ISLNK(info.st_mode)) {
      char target[PATH_MAX];
      const ssize_t size = readlink(QFile::encodeName(path).constData(), target, sizeof(target));
      shot[name] =
          "link to " + std::string(target, static_cast<size_t>(std::max<ssize_t>(size, 0)));
    } else if (S_ISDIR(info.st_mode)) {
      shot[name] = "folder";
    } else if (S_ISFIFO(info.st_mode)) {
      shot[name] = "fifo";
    } else if (S_ISSOCK(info.st_mode)) {
      shot[name] = "socket";
    } else {
      shot[name] = harvel_test::ReadFile(path.toStdString());
    }
  }
  return shot;
}

// The snapshot without the folders the export keeps beside the companion folder while it
// makes up the new one, and without what they hold.
Snapshot Visible(const Snapshot& shot) {
  Snapshot visible;
  for (const auto& entry : shot) {
    if (entry.first.rfind(".kavri-", 0) != 0) visible.insert(entry);
  }
  return visible;
}

// The snapshot without the folders the user put in the companion and picture folders, which
// move to the new folder just before it takes the earlier one's place.
Snapshot WithoutUserFolders(const Snapshot& shot) {
  Snapshot rest;
  for (const auto& entry : shot) {
    if (entry.first.rfind("x_files/mine", 0) != 0 &&
        entry.first.rfind("x_files/images/sub", 0) != 0) {
      rest.insert(entry);
    }
  }
  return rest;
}

std::string Names(const Snapshot& shot) {
  std::string names;
  for (const auto& entry : shot) names += entry.first + " ";
  return names;
}

// The hidden names anywhere in `shot`.
std::string HiddenNames(const Snapshot& shot) {
  std::string names;
  for (const auto& entry : shot) {
    const size_t last = entry.first.rfind('/');
    if (entry.first.compare(last == std::string::npos ? 0 : last + 1, 7, ".kavri-") == 0) {
      names += entry.first + " ";
    }
  }
  return names;
}

ino_t Inode(const QString& path) {
  struct stat info;
  return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A new export of `count` entries over `earlier` (made by MakeEarlier), as `now` shows it: its
// own index, pages and pictures, and everything else as it was, nothing of it out of sight.
void ExpectNewOverEarlier(const Snapshot& earlier, const Snapshot& now, int count) {
  Snapshot expected = earlier;
  expected["x.html"] = now.count("x.html") != 0 ? now.at("x.html") : "";
  EXPECT_NE(expected["x.html"].find("<p>" + std::to_string(count) + " result(s)</p>"),
            std::string::npos);
  for (int n = 0; n < count; ++n) {
    const std::string page = "x_files/run" + std::to_string(n) + ".html";
    expected[page] = now.count(page) != 0 ? now.at(page) : "";
    EXPECT_NE(expected[page].find("new page " + std::to_string(n)), std::string::npos) << page;
  }
  for (const char* picture : {"x_files/images/icn_OK16x16.png", "x_files/images/icn_OK_big.png"}) {
    expected[picture] = now.count(picture) != 0 ? now.at(picture) : "";
    EXPECT_FALSE(expected[picture].empty()) << picture;
  }
  EXPECT_EQ(now, expected) << Names(now);
}

class ExportAllExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
          if (selected != nullptr) *selected = QStringLiteral("HTML files (*.html)");
          return answer_;
        });
    ReportDialogs::SetResultDialogForTesting([this](QWidget*, mordu_service::InputRequest& r) {
      dialogs_ += QString::fromStdString(r.title_ + "/" + r.text_ + " ");
      r.answer_ = mordu_service::ANSWER_OK;
    });
  }
  void TearDown() override {
    export_files::SetFolderExchangeForTesting(true);
    SetFilesWithoutNameForTesting(true);
    export_files::SetFolderMadeUpHookForTesting(nullptr);
    HtmlGenerator::SetExportStepHookForTesting(nullptr);
    SetNameChangeHookForTesting(nullptr);
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  // Exports `entries` as "x.html" in `folder`; the result dialog's keys.
  QString Export(const QString& folder, QVector<HtmlLogEntry> entries) {
    dialogs_.clear();
    answer_ = folder + QStringLiteral("/x");
    HtmlGenerator generator;
    generator.ExportAllLogEntries(entries, "x", "H", "OK", "E", "FAIL");
    return dialogs_;
  }

  // An earlier export of 5 entries with what its user put beside it in its companion and
  // picture folders, of every kind a folder holds.
  void MakeEarlier(const QString& folder) {
    ASSERT_EQ(Export(folder, Entries("earlier", 5)), "H/OK ");
    const std::string files = (folder + "/x_files").toStdString();
    for (const char* file :
         {"notes.txt", "mine/a.txt", "mine/sub/deep.txt", "images/logo.png", "images/sub/b.txt"}) {
      ASSERT_TRUE(harvel_test::WriteFile(files + "/" + file, file));
    }
    ASSERT_EQ(symlink("notes.txt", (files + "/shortcut").c_str()), 0);
    ASSERT_EQ(mkfifo((files + "/pipe").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string at = files + "/sock";
    ASSERT_LT(at.size(), sizeof(address.sun_path));
    at.copy(address.sun_path, at.size());
    EXPECT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(sock);
  }

  QString answer_;
  QString dialogs_;
};

// The new export in place of the earlier: its index and pages, and beside them what it does
// not write of the earlier one (a page it has no entry for, the user's files, folders, links,
// FIFOs and sockets, a picture it does not use), with nothing left beside the companion folder. The
// same where the file system has no exchange of two names or makes no file without a name.
TEST_F(ExportAllExchangeTest, NewExportTakesThePlaceOfTheEarlierWhole) {
  const struct {
    const char* what;
    bool exchange;
    bool unnamed;
  } cases[] = {
      {"exchanged", true, true},
      {"stepped aside", false, true},
      {"hidden files", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const Snapshot earlier = Take(dir);
    const ino_t mine = Inode(dir + "/x_files/mine"), companion = Inode(dir + "/x_files");
    export_files::SetFolderExchangeForTesting(c.exchange);
    SetFilesWithoutNameForTesting(c.unnamed);
    EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
    const Snapshot now = Take(dir);
    ExpectNewOverEarlier(earlier, now, 3);
    // The user's folder was moved, not copied.
    EXPECT_EQ(Inode(dir + "/x_files/mine"), mine);
    EXPECT_NE(Inode(dir + "/x_files"), companion) << "the folders changed places";
  }
}

// A page that cannot be written partway: the error dialog, and the earlier export byte for
// byte with nothing beside it. Once the cause is gone, the next export is whole.
TEST_F(ExportAllExchangeTest, FailurePartwayLeavesTheEarlierExportAsItWas) {
  enum Failure { FILE_SIZE_LIMIT, FOLDER_AT_A_PAGE_NAME };
  const struct {
    const char* what;
    Failure failure;
    bool unnamed;
  } cases[] = {
      {"file-size limit", FILE_SIZE_LIMIT, true},
      {"file-size limit, hidden files", FILE_SIZE_LIMIT, false},
      {"folder at a page's name", FOLDER_AT_A_PAGE_NAME, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    if (c.failure == FOLDER_AT_A_PAGE_NAME) {
      ASSERT_TRUE(QFile::remove(dir + "/x_files/run3.html"));
      ASSERT_TRUE(QDir().mkpath(dir + "/x_files/run3.html"));
    }
    const Snapshot earlier = Take(dir);
    SetFilesWithoutNameForTesting(c.unnamed);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    if (c.failure == FILE_SIZE_LIMIT) {
      struct rlimit small = limit;
      small.rlim_cur = 64 * 1024;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // The page of entry 4 is past the limit.
    const QString result = Export(dir, Entries("new", 8, 4));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(result, "E/FAIL ");
    EXPECT_EQ(Take(dir), earlier);

    if (c.failure == FOLDER_AT_A_PAGE_NAME) {
      ASSERT_TRUE(QDir(dir + "/x_files/run3.html").removeRecursively());
    }
    SetFilesWithoutNameForTesting(true);
    EXPECT_EQ(Export(dir, Entries("new", 8, 4)), "H/OK ");
    const Snapshot whole = Take(dir);
    EXPECT_EQ(Visible(whole), whole);
    EXPECT_NE(whole.at("x_files/run7.html").find("new page 7"), std::string::npos);
  }
}

// A folder's mode, owner, group and extended attributes, as one text.
std::string TraitsOf(const QString& path) {
  const QByteArray at = QFile::encodeName(path);
  struct stat info;
  if (lstat(at.constData(), &info) != 0) return "gone";
  std::string traits = "mode " + QString::number(info.st_mode & 07777, 8).toStdString() + " uid " +
                       std::to_string(info.st_uid) + " gid " + std::to_string(info.st_gid);
  char names[4096];
  const ssize_t size = llistxattr(at.constData(), names, sizeof(names));
  for (ssize_t n = 0; n < size; n += static_cast<ssize_t>(std::strlen(names + n)) + 1) {
    char value[4096];
    const ssize_t got = lgetxattr(at.constData(), names + n, value, sizeof(value));
    traits += std::string(" ") + (names + n) + "=" +
              QByteArray(value, static_cast<int>(std::max<ssize_t>(got, 0))).toHex().toStdString();
  }
  return traits;
}

// An access list of the owner, the user `user`, the owning group and the others, as the kernel
// stores it: the owner and `user` may do everything but write, the group only read.
std::string AccessList(uint32_t user) {
  std::string list;
  const auto add = [&list](uint16_t tag, uint16_t perm, uint32_t id) {
    for (int byte = 0; byte < 2; ++byte) list += static_cast<char>((tag >> (8 * byte)) & 0xff);
    for (int byte = 0; byte < 2; ++byte) list += static_cast<char>((perm >> (8 * byte)) & 0xff);
    for (int byte = 0; byte < 4; ++byte) list += static_cast<char>((id >> (8 * byte)) & 0xff);
  };
  list = std::string("\x02\x00\x00\x00", 4);
  add(0x01, 5, 0xffffffff);  // owner
  add(0x02, 5, user);        // the named user
  add(0x04, 4, 0xffffffff);  // owning group
  add(0x10, 5, 0xffffffff);  // mask
  add(0x20, 0, 0xffffffff);  // others
  return list;
}

// Runs as another user (`uid`, `gid`) while it lives; false when the process cannot.
class OtherUser {
 public:
  OtherUser(uid_t uid, gid_t gid) {
    ok_ = setegid(gid) == 0 && seteuid(uid) == 0;
    // A process that changed its user loses its own /proc files, which the exports read.
    prctl(PR_SET_DUMPABLE, 1);
  }
  ~OtherUser() {
    EXPECT_EQ(seteuid(0), 0);
    EXPECT_EQ(setegid(0), 0);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

constexpr uid_t kUser = 1234;
constexpr gid_t kUserGroup = 1234;
constexpr gid_t kOtherGroup = 4321;

// The companion folder and its picture folder keep their mode (set-gid and sticky bits too),
// owner, group and extended attributes (an access list among them) through every export, the
// new folders taking the earlier ones' places. A process that cannot give the new folders all
// of them (here a user outside the folder's group) puts its files into the earlier folders.
TEST_F(ExportAllExchangeTest, FoldersKeepTheirModeOwnersAndAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "giving folders to another user needs root";
  enum Change { MODE, OWNER, ATTRIBUTE, ACCESS_LIST };
  const struct {
    const char* what;
    const char* folder;
    Change change;
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool as_user;  // the export runs as kUser, the chosen folder kUser's
    bool exchanged;
  } cases[] = {
      {"owner only", "x_files", MODE, 0700, 0, 0, false, true},
      {"the chosen folder's owner's", "x_files", OWNER, 0700, kUser, kUserGroup, false, true},
      {"pictures set-gid, the owner's", "x_files/images", OWNER, 02750, kUser, kUserGroup, false,
       true},
      {"sticky", "x_files", MODE, 01777, 0, 0, false, true},
      {"a user attribute", "x_files", ATTRIBUTE, 0755, 0, 0, false, true},
      {"an access list", "x_files", ACCESS_LIST, 0, 0, 0, false, true},
      {"pictures' access list", "x_files/images", ACCESS_LIST, 0, 0, 0, false, true},
      {"a group the user is not in", "x_files", OWNER, 02770, kUser, kOtherGroup, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    const QByteArray folder = QFile::encodeName(dir + "/" + c.folder);
    if (c.as_user) {
      ASSERT_EQ(chown(temp.path().c_str(), kUser, kUserGroup), 0);
    }
    {
      std::unique_ptr<OtherUser> user;
      if (c.as_user) {
        user.reset(new OtherUser(kUser, kUserGroup));
        ASSERT_TRUE(user->ok());
      }
      MakeEarlier(dir);
    }
    if (c.change == OWNER) {
      ASSERT_EQ(chown(temp.path().c_str(), c.uid, c.gid), 0);
      ASSERT_EQ(chown(folder.constData(), c.uid, c.gid), 0);
    }
    if (c.change == MODE || c.change == OWNER) {
      ASSERT_EQ(chmod(folder.constData(), c.mode), 0);
    }
    if (c.change == ATTRIBUTE) {
      ASSERT_EQ(setxattr(folder.constData(), "user.kept", "yes", 3, 0), 0);
    }
    if (c.change == ACCESS_LIST) {
      const std::string list = AccessList(kUser);
      ASSERT_EQ(
          setxattr(folder.constData(), "system.posix_acl_access", list.data(), list.size(), 0), 0);
      const std::string defaults = AccessList(kUser + 1);
      ASSERT_EQ(setxattr(folder.constData(), "system.posix_acl_default", defaults.data(),
                         defaults.size(), 0),
                0);
    }
    const std::string companion = TraitsOf(dir + "/x_files");
    const std::string pictures = TraitsOf(dir + "/x_files/images");
    EXPECT_NE((c.folder == std::string("x_files") ? companion : pictures)
                  .find(c.change == ATTRIBUTE     ? " user.kept="
                        : c.change == ACCESS_LIST ? " system.posix_acl_access="
                                                  : ""),
              std::string::npos);
    const Snapshot earlier = Take(dir);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "first export" : "next export");
      const ino_t before = Inode(dir + "/x_files");
      {
        std::unique_ptr<OtherUser> user;
        if (c.as_user) {
          user.reset(new OtherUser(kUser, kUserGroup));
          ASSERT_TRUE(user->ok());
        }
        EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
      }
      EXPECT_EQ(TraitsOf(dir + "/x_files"), companion);
      EXPECT_EQ(TraitsOf(dir + "/x_files/images"), pictures);
      EXPECT_EQ(Inode(dir + "/x_files") != before, c.exchanged);
      const Snapshot now = Take(dir);
      ExpectNewOverEarlier(earlier, now, 3);
    }
  }
}

// The paths where something is mounted, as the process's mount table says (which writes a
// blank, a tab, a line feed and a backslash of a path as three octal digits).
QList<QByteArray> MountPoints() {
  QList<QByteArray> points;
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  if (!table.open(QIODevice::ReadOnly)) return points;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() <= 4) continue;
    QByteArray point;
    const QByteArray& field = fields[4];
    for (int at = 0; at < field.size(); ++at) {
      if (field[at] == '\\' && at + 3 < field.size()) {
        point += static_cast<char>(field.mid(at + 1, 3).toInt(nullptr, 8));
        at += 3;
      } else {
        point += field[at];
      }
    }
    points.append(point);
  }
  return points;
}

// Whether `path` is where something is mounted.
bool IsMountPoint(const QString& path) {
  return MountPoints().contains(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
}

// What cannot go with a new folder by a link or a move (something mounted in the companion
// folder or at it, a folder the process may not move, a file that cannot be linked) leaves
// the export in the earlier folders: its files in place of their namesakes, the user's at
// their paths, still mounted, through every later export, nothing out of sight.
TEST_F(ExportAllExchangeTest, WhatCannotGoWithTheNewFolderKeepsTheEarlierOne) {
  enum Keep {
    TMPFS_INSIDE,
    BIND_INSIDE,
    FILE_BOUND,
    PICTURES_MOUNTED,
    COMPANION_MOUNTED,
    IMMUTABLE_FOLDER,
    LINK_FAILS
  };
  const struct {
    const char* what;
    Keep keep;
    const char* at;
  } cases[] = {
      {"a tmpfs inside", TMPFS_INSIDE, "x_files/tm"},
      {"a bind mount inside", BIND_INSIDE, "x_files/bound"},
      {"a file bound over one of the user's", FILE_BOUND, "x_files/notes.txt"},
      {"pictures a mount", PICTURES_MOUNTED, "x_files/images"},
      {"the companion folder a mount", COMPANION_MOUNTED, "x_files"},
      {"pictures' folder a tmpfs", TMPFS_INSIDE, "x_files/images/sub"},
      {"a folder that may not move", IMMUTABLE_FOLDER, "x_files/mine"},
      {"a file whose link fails", LINK_FAILS, "notes.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool mounts = c.keep != IMMUTABLE_FOLDER && c.keep != LINK_FAILS;
    // Mounting and making a folder immutable need root.
    if ((mounts || c.keep == IMMUTABLE_FOLDER) && geteuid() != 0) continue;
    TempFolder temp, elsewhere;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const QByteArray at = QFile::encodeName(dir + "/" + c.at);
    bool undo_mount = false, undo_flag = false;
    if (c.keep == TMPFS_INSIDE) {
      ASSERT_TRUE(QDir().mkpath(QFile::decodeName(at)));
      if (mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
      }
      undo_mount = true;
      ASSERT_TRUE(harvel_test::WriteFile(at.toStdString() + "/on-mount.txt", "mounted"));
    } else if (mounts) {
      const std::string from = c.keep == BIND_INSIDE  ? elsewhere / "src"
                               : c.keep == FILE_BOUND ? elsewhere / "f"
                                                      : "";
      if (c.keep == BIND_INSIDE) {
        ASSERT_TRUE(harvel_test::WriteFile(from + "/bound.txt", "bound"));
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(at)));
      }
      if (c.keep == FILE_BOUND) {
        ASSERT_TRUE(harvel_test::WriteFile(from, "bound file"));
      }
      // A folder bound over itself is a mount of what it held.
      const std::string source = from.empty() ? at.toStdString() : from;
      if (mount(source.c_str(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "nothing can be mounted here";
      }
      undo_mount = true;
    } else if (c.keep == IMMUTABLE_FOLDER) {
      const int fd = open(at.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      int flags = 0;
      const bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                       (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
      close(fd);
      if (!set) GTEST_SKIP() << "no folder can be made immutable here";
      undo_flag = true;
    } else {
      const std::string failed = c.at;
      SetNameChangeHookForTesting([failed](const char* name) { return failed == name ? EIO : 0; });
    }
    const Snapshot earlier = Take(dir);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "first export" : "next export");
      const ino_t before = Inode(dir + "/x_files");
      EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
      EXPECT_EQ(Inode(dir + "/x_files"), before);
      if (undo_mount) {
        EXPECT_TRUE(IsMountPoint(QFile::decodeName(at)));
      }
      ExpectNewOverEarlier(earlier, Take(dir), 3);
    }
    SetNameChangeHookForTesting(nullptr);
    if (undo_mount) {
      EXPECT_EQ(umount2(at.constData(), MNT_DETACH), 0);
    }
    if (undo_flag) {
      const int fd = open(at.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      EXPECT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
      flags &= ~FS_IMMUTABLE_FL;
      EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
      close(fd);
    }
  }
}

// Detaches whatever is still mounted below `folder`, so that a failed case leaves no mount.
void DetachMountsBelow(const std::string& folder) {
  const QByteArray below =
      QFile::encodeName(QFileInfo(QString::fromStdString(folder)).absoluteFilePath()) + "/";
  QList<QByteArray> points;
  for (const QByteArray& point : MountPoints()) {
    if (point.startsWith(below)) points.prepend(point);
  }
  for (const QByteArray& point : points) umount2(point.constData(), MNT_DETACH);
}

// Runs `change` once, at the first of these moments: while the pages are written (once the
// earlier folders are opened), or just before the new folder takes the earlier one's place:
// when the new folder is whole beside it, or at the call that exchanges the two.
enum class Moment { PAGES, MADE_UP, EXCHANGE };
void AtMoment(Moment moment, std::function<void()> change) {
  auto once = std::make_shared<std::atomic<bool>>(false);
  const auto run = [change, once] {
    if (!once->exchange(true)) change();
  };
  if (moment == Moment::PAGES) {
    HtmlGenerator::SetExportStepHookForTesting([run](HtmlGenerator::ExportStep step) {
      if (step == HtmlGenerator::EXPORT_IMAGES_FOLDER_READY) run();
    });
  } else if (moment == Moment::MADE_UP) {
    export_files::SetFolderMadeUpHookForTesting(run);
  } else {
    SetNameChangeHookForTesting([run](const char* name) {
      if (std::strcmp(name, "x_files") == 0) run();
      return 0;
    });
  }
}

// A mount that comes into the earlier companion folder just before the exchange stays mounted
// at its path with all it holds: the export fails with the earlier export whole and nothing
// out of sight, or writes in place, as it does around one come while the pages are written.
// The next export writes in place around it.
TEST_F(ExportAllExchangeTest, MountComingJustBeforeTheExchangeStaysAtItsPath) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  enum Mount { BIND_OVER_PICTURES, TMPFS_AT_NEW_NAME, FILE_BOUND, TMPFS_IN_FOLDER_MADE_ANEW };
  const struct {
    const char* what;
    Mount mount;
    const char* at;
  } cases[] = {
      {"a folder bound over the pictures", BIND_OVER_PICTURES, "x_files/images"},
      {"a tmpfs at a new name", TMPFS_AT_NEW_NAME, "x_files/tm"},
      {"a file bound over one of the user's", FILE_BOUND, "x_files/notes.txt"},
      // The user's folder made anew at its path once the export has moved it.
      {"a tmpfs in a moved folder made anew", TMPFS_IN_FOLDER_MADE_ANEW, "x_files/mine/tm"},
  };
  for (const Moment moment : {Moment::PAGES, Moment::MADE_UP, Moment::EXCHANGE}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(moment == Moment::PAGES     ? "pages written, "
                               : moment == Moment::MADE_UP ? "new folder whole, "
                                                           : "exchange, ") +
                   c.what);
      // Until the exchange's moment the folder has not moved.
      if (c.mount == TMPFS_IN_FOLDER_MADE_ANEW && moment != Moment::EXCHANGE) continue;
      TempFolder temp, elsewhere;
      const QString dir = QString::fromStdString(temp.path());
      MakeEarlier(dir);
      const std::string at = temp / c.at;
      // What is mounted: the user's own files and some named like the export's pictures.
      const std::string source = c.mount == FILE_BOUND ? elsewhere / "f" : elsewhere / "src";
      if (c.mount == FILE_BOUND) {
        ASSERT_TRUE(harvel_test::WriteFile(source, "bound file"));
      } else {
        for (const char* file : {"my.png", "mysub/p", "icn_OK_big.png", "icn_OK16x16.png"}) {
          ASSERT_TRUE(harvel_test::WriteFile(source + "/" + file, file));
        }
      }
      const Snapshot mounted = Take(QString::fromStdString(elsewhere.path()));
      std::atomic<bool> did_mount{false};
      AtMoment(moment, [&] {
        if (c.mount == TMPFS_IN_FOLDER_MADE_ANEW &&
            mkdir((temp / "x_files/mine").c_str(), 0755) != 0) {
          return;
        }
        if (c.mount == TMPFS_AT_NEW_NAME || c.mount == TMPFS_IN_FOLDER_MADE_ANEW) {
          if (mkdir(at.c_str(), 0755) != 0 ||
              mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return;
          }
          did_mount = harvel_test::WriteFile(at + "/on-mount.txt", "mounted");
          return;
        }
        did_mount = mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
      });
      const QString result = Export(dir, Entries("new", 3));
      SetNameChangeHookForTesting(nullptr);
      export_files::SetFolderMadeUpHookForTesting(nullptr);
      HtmlGenerator::SetExportStepHookForTesting(nullptr);
      // Come while the pages are written, a mount inside has the export write in place; one
      // over the picture folder itself, which the export holds open, ends it.
      if (moment == Moment::PAGES) {
        EXPECT_EQ(result, c.mount == BIND_OVER_PICTURES ? kChangedMeanwhile : "H/OK ");
      }
      if (!did_mount) {
        DetachMountsBelow(temp.path());
        GTEST_SKIP() << "nothing can be mounted here";
      }
      EXPECT_TRUE(IsMountPoint(QFile::decodeName(QByteArray::fromStdString(at))))
          << result.toStdString();
      EXPECT_EQ(Take(QString::fromStdString(elsewhere.path())), mounted);
      const Snapshot now = Take(dir);
      EXPECT_EQ(Visible(now), now) << "something out of sight: " << Names(now);
      if (result != "H/OK ") {
        EXPECT_EQ(result, kChangedMeanwhile);
      }
      if (c.mount == TMPFS_IN_FOLDER_MADE_ANEW) {
        // What the moved folder held is back at its path, beside the mount.
        EXPECT_EQ(now.count("x_files/mine/a.txt") != 0 ? now.at("x_files/mine/a.txt") : "",
                  "mine/a.txt");
        EXPECT_EQ(now.count("x_files/mine/tm/on-mount.txt"), 1u) << Names(now);
      }
      // The next export writes in place, the mount untouched.
      EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
      EXPECT_TRUE(IsMountPoint(QFile::decodeName(QByteArray::fromStdString(at))));
      const Snapshot next = Take(dir);
      EXPECT_EQ(Visible(next), next) << Names(next);
      EXPECT_NE(next.at("x_files/run2.html").find("new page 2"), std::string::npos);
      EXPECT_EQ(umount2(at.c_str(), MNT_DETACH), 0);
      DetachMountsBelow(temp.path());
      // Written in place, the pictures of a mounted picture folder are the new export's.
      Snapshot users = Take(QString::fromStdString(elsewhere.path()));
      for (const char* picture : {"src/icn_OK_big.png", "src/icn_OK16x16.png"}) {
        if (c.mount == BIND_OVER_PICTURES) users[picture] = mounted.at(picture);
      }
      EXPECT_EQ(users, mounted);
    }
  }
}

// A mount come at the exchange whose step back then fails: the export still ends failed, and
// nothing of the user's stays out of sight, at once where the step back fails once, and past
// the next export where every step back of the export fails.
TEST_F(ExportAllExchangeTest, FailedStepBackAfterAMountCameLeavesNothingHidden) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  for (const bool throughout : {false, true}) {
    SCOPED_TRACE(throughout ? "every step back fails" : "the step back fails once");
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const std::string at = temp / "x_files/tm";
    Snapshot expected = Take(dir);
    expected["x_files/tm"] = "folder";
    expected["x_files/tm/on-mount.txt"] = "mounted";
    int calls = 0;
    bool mounted = false;
    SetNameChangeHookForTesting([&](const char* name) {
      if (std::strcmp(name, "x_files") != 0) return 0;
      if (++calls == 1) {
        mounted = mkdir(at.c_str(), 0755) == 0 &&
                  mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0 &&
                  harvel_test::WriteFile(at + "/on-mount.txt", "mounted");
        return 0;
      }
      return throughout || calls == 2 ? EIO : 0;
    });
    const QString result = Export(dir, Entries("new", 3));
    SetNameChangeHookForTesting(nullptr);
    if (!mounted) {
      DetachMountsBelow(temp.path());
      GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    EXPECT_EQ(result, kChangedMeanwhile);
    if (!throughout) {
      EXPECT_TRUE(IsMountPoint(QString::fromStdString(at)));
      EXPECT_EQ(Take(dir), expected) << Names(Take(dir));
    }
    EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
    EXPECT_TRUE(IsMountPoint(QString::fromStdString(at)));
    const Snapshot next = Take(dir);
    EXPECT_EQ(Visible(next), next) << Names(next);
    EXPECT_EQ(next.count("x_files/tm/on-mount.txt"), 1u) << Names(next);
    EXPECT_EQ(next.count("x_files/mine/sub/deep.txt"), 1u) << Names(next);
    EXPECT_NE(next.at("x_files/run2.html").find("new page 2"), std::string::npos);
    DetachMountsBelow(temp.path());
  }
}

// Sets or clears the flag that keeps the folder at `path` from being moved or changed.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int flags = 0;
  const bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                   (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                    ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) close(fd);
  return set;
}

// A folder that may not move, come into the earlier companion folder just before the exchange
// at a new name or in place of a file the export carries, ends the export with the earlier
// export whole and that folder at its path.
TEST_F(ExportAllExchangeTest, FolderComingJustBeforeTheExchangeThatMayNotMoveStays) {
  if (geteuid() != 0) GTEST_SKIP() << "making a folder immutable needs root";
  const struct {
    const char* what;
    const char* at;
    bool replaces;
  } cases[] = {
      {"at a new name", "x_files/late", false},
      {"in place of a carried file", "x_files/notes.txt", true},
  };
  for (const Moment moment : {Moment::MADE_UP, Moment::EXCHANGE}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(moment == Moment::MADE_UP ? "new folder whole, " : "exchange, ") +
                   c.what);
      TempFolder temp;
      const QString dir = QString::fromStdString(temp.path());
      MakeEarlier(dir);
      const std::string late = temp / c.at;
      Snapshot expected = Take(dir);
      expected[c.at] = "folder";
      expected[std::string(c.at) + "/in"] = "in";
      bool kept = false;
      AtMoment(moment, [&] {
        kept = (!c.replaces || unlink(late.c_str()) == 0) && mkdir(late.c_str(), 0755) == 0 &&
               harvel_test::WriteFile(late + "/in", "in") && SetImmutable(late, true);
      });
      const QString result = Export(dir, Entries("new", 3));
      SetNameChangeHookForTesting(nullptr);
      export_files::SetFolderMadeUpHookForTesting(nullptr);
      if (!kept) GTEST_SKIP() << "no folder can be made immutable here";
      EXPECT_EQ(result, kChangedMeanwhile);
      EXPECT_EQ(Take(dir), expected) << Names(Take(dir));
      EXPECT_TRUE(SetImmutable(late, false));
    }
  }
}

// What the user changes in the earlier companion folder just before the exchange stands so
// after it: a file saved as editors save it (a new file renamed over the old) has the new
// text, a removed one stays removed, a new one is kept, in the picture folder too.
TEST_F(ExportAllExchangeTest, UsersChangeJustBeforeTheExchangeStands) {
  enum Change { SAVED, REMOVED, ADDED, MADE_ANEW };
  const struct {
    const char* what;
    Change change;
    const char* file;
  } cases[] = {
      {"a file saved", SAVED, "x_files/notes.txt"},
      {"a file removed", REMOVED, "x_files/notes.txt"},
      {"a file added", ADDED, "x_files/new.txt"},
      {"a picture of the user's saved", SAVED, "x_files/images/logo.png"},
      {"a picture of the user's removed", REMOVED, "x_files/images/logo.png"},
      // Once the export has moved the folder: only at the exchange.
      {"a moved folder made anew with a newer file", MADE_ANEW, "x_files/mine/sub/deep.txt"},
  };
  for (const bool exchange : {true, false}) {
    for (const Moment moment : {Moment::MADE_UP, Moment::EXCHANGE}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(exchange ? "exchanged, " : "stepped aside, ") +
                     (moment == Moment::MADE_UP ? "new folder whole, " : "exchange, ") + c.what);
        // Without an exchange the earlier folder is gone from its path at that call.
        if (!exchange && moment == Moment::EXCHANGE) continue;
        if (c.change == MADE_ANEW && moment != Moment::EXCHANGE) continue;
        TempFolder temp;
        const QString dir = QString::fromStdString(temp.path());
        MakeEarlier(dir);
        const std::string file = temp / c.file;
        Snapshot expected = Take(dir);
        if (c.change == REMOVED) {
          expected.erase(c.file);
        } else {
          expected[c.file] = c.change == MADE_ANEW ? "NEW" : "saved";
        }
        export_files::SetFolderExchangeForTesting(exchange);
        AtMoment(moment, [&] {
          if (c.change == REMOVED) {
            EXPECT_EQ(unlink(file.c_str()), 0);
            return;
          }
          if (c.change == MADE_ANEW) {
            EXPECT_TRUE(harvel_test::WriteFile(file, "NEW"));
            return;
          }
          const std::string beside = file + ".tmp";
          EXPECT_TRUE(harvel_test::WriteFile(beside, "saved"));
          EXPECT_EQ(rename(beside.c_str(), file.c_str()), 0);
        });
        const QString result = Export(dir, Entries("new", 3));
        SetNameChangeHookForTesting(nullptr);
        export_files::SetFolderMadeUpHookForTesting(nullptr);
        // A folder made anew may end the export instead, with the user's entries at their paths.
        if (c.change == MADE_ANEW && result != "H/OK ") {
          EXPECT_EQ(result, kChangedMeanwhile);
          EXPECT_EQ(Take(dir), expected) << Names(Take(dir));
          continue;
        }
        EXPECT_EQ(result, "H/OK ");
        ExpectNewOverEarlier(expected, Take(dir), 3);
      }
    }
  }
}

// `shot` with every path under `from` moved under `to`.
Snapshot Renamed(const Snapshot& shot, const std::string& from, const std::string& to) {
  Snapshot renamed;
  for (const auto& entry : shot) {
    const std::string& path = entry.first;
    const bool under = path == from || path.rfind(from + "/", 0) == 0;
    renamed[under ? to + path.substr(from.size()) : path] = entry.second;
  }
  return renamed;
}

// Something come at the path of a folder of the user's just as the export has moved it into
// the new folder and the two folders change places: the export fails as changed meanwhile,
// and all the user had is back in sight at once, nothing removed: at its own path, or, where
// another kind of entry now stands, beside it at a numbered name, the newer entry as it came.
// However deep the two folders go, and with a mount deep in the moved one. The next export
// keeps it all so.
TEST_F(ExportAllExchangeTest, WhatComesAtAMovedFolderLeavesAllOfTheUsersInSight) {
  enum Come {
    FILE_AT_FOLDER,
    FILE_AT_FOLDER_NUMBER_TAKEN,
    LINK_AT_FOLDER,
    DEEP_FOLDER_ANEW,
    FOLDER_AT_FILE,
    MOUNT_DEEP
  };
  const struct {
    const char* what;
    Come come;
  } cases[] = {
      {"a file at the folder", FILE_AT_FOLDER},
      {"a file at the folder, its first numbered name the user's", FILE_AT_FOLDER_NUMBER_TAKEN},
      {"a link at the folder", LINK_AT_FOLDER},
      {"the folder made anew six levels deep", DEEP_FOLDER_ANEW},
      {"a folder at the name of a file in it", FOLDER_AT_FILE},
      {"the folder made anew around a mount deep in it", MOUNT_DEEP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.come == MOUNT_DEEP && geteuid() != 0) continue;
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const std::string mine = temp / "x_files/mine";
    if (c.come == DEEP_FOLDER_ANEW) {
      ASSERT_TRUE(harvel_test::WriteFile(mine + "/a/b/c/d/e/leaf.txt", "leaf"));
    }
    if (c.come == FILE_AT_FOLDER_NUMBER_TAKEN) {
      ASSERT_TRUE(harvel_test::WriteFile(mine + " (2)", "taken"));
    }
    if (c.come == MOUNT_DEEP) {
      ASSERT_EQ(mkdir((mine + "/sub/m").c_str(), 0755), 0);
      if (mount("tmpfs", (mine + "/sub/m").c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
      }
      ASSERT_TRUE(harvel_test::WriteFile(mine + "/sub/m/on-mount.txt", "mounted"));
    }
    const Snapshot earlier = Take(dir);
    Snapshot expected = earlier;
    bool came = false;
    switch (c.come) {
      case FILE_AT_FOLDER:
      case FILE_AT_FOLDER_NUMBER_TAKEN:
        expected = Renamed(earlier, "x_files/mine",
                           c.come == FILE_AT_FOLDER ? "x_files/mine (2)" : "x_files/mine (3)");
        expected["x_files/mine"] = "theirs";
        AtMoment(Moment::EXCHANGE, [&] { came = harvel_test::WriteFile(mine, "theirs"); });
        break;
      case LINK_AT_FOLDER:
        expected = Renamed(earlier, "x_files/mine", "x_files/mine (2)");
        expected["x_files/mine"] = "link to notes.txt";
        AtMoment(Moment::EXCHANGE, [&] { came = symlink("notes.txt", mine.c_str()) == 0; });
        break;
      case DEEP_FOLDER_ANEW:
        AtMoment(Moment::EXCHANGE, [&] { came = harvel_test::MakeFolders(mine + "/a/b/c/d/e"); });
        break;
      case FOLDER_AT_FILE:
        expected["x_files/mine/sub/deep.txt"] = "folder";
        expected["x_files/mine/sub/deep (2).txt"] = "mine/sub/deep.txt";
        AtMoment(Moment::EXCHANGE,
                 [&] { came = harvel_test::MakeFolders(mine + "/sub/deep.txt"); });
        break;
      case MOUNT_DEEP:
        // The mount cannot move: the folder that holds it goes back whole beside the one made.
        expected = Renamed(earlier, "x_files/mine/sub/m", "x_files/mine/sub (2)/m");
        expected["x_files/mine/sub (2)"] = "folder";
        AtMoment(Moment::EXCHANGE, [&] { came = harvel_test::MakeFolders(mine + "/sub"); });
        break;
    }
    const QString result = Export(dir, Entries("new", 3));
    SetNameChangeHookForTesting(nullptr);
    ASSERT_TRUE(came);
    EXPECT_EQ(result, kChangedMeanwhile);
    EXPECT_EQ(Take(dir), expected) << Names(Take(dir));
    EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
    ExpectNewOverEarlier(expected, Take(dir), 3);
    if (c.come == MOUNT_DEEP) {
      EXPECT_TRUE(IsMountPoint(QString::fromStdString(mine + "/sub (2)/m")));
      DetachMountsBelow(temp.path());
    }
  }
}

// Where names cannot be exchanged, the earlier folder steps aside before the new one takes its
// path. Something come at the path in between ends the export as at an exchange, as changed
// meanwhile, and the earlier folder goes back at once: into a folder come there, beside a
// file. A step back that fails is tried again before the export ends. Nothing stays hidden.
TEST_F(ExportAllExchangeTest, WhatComesWhereTheEarlierFolderSteppedAsideLeavesItInSight) {
  enum Come { FOLDER, FILE_THERE, FILE_THERE_BESIDE_FAILS, STEP_BACK_FAILS };
  const struct {
    const char* what;
    Come come;
  } cases[] = {
      {"a folder made at the path", FOLDER},
      {"a file made at the path", FILE_THERE},
      // The next export, which the file at the path fails, puts the earlier folder beside it.
      {"a file made at the path, every move beside it failing", FILE_THERE_BESIDE_FAILS},
      {"nothing, the move and the first step back failing", STEP_BACK_FAILS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const std::string companion = temp / "x_files";
    const Snapshot earlier = Take(dir);
    Snapshot expected = earlier;
    export_files::SetFolderExchangeForTesting(false);
    int calls = 0;
    SetNameChangeHookForTesting([&](const char* name) {
      if (c.come == FILE_THERE_BESIDE_FAILS && std::strcmp(name, "x_files (2)") == 0) return EIO;
      if (std::strcmp(name, "x_files") != 0) return 0;
      ++calls;
      if (c.come == STEP_BACK_FAILS) return calls <= 2 ? EIO : 0;
      if (calls == 1 && c.come == FOLDER) {
        EXPECT_TRUE(harvel_test::WriteFile(companion + "/theirs.txt", "theirs"));
      }
      if (calls == 1 && c.come != FOLDER) {
        EXPECT_TRUE(harvel_test::WriteFile(companion, "theirs"));
      }
      return 0;
    });
    if (c.come == FOLDER) {
      expected["x_files/theirs.txt"] = "theirs";
    } else if (c.come != STEP_BACK_FAILS) {
      expected = Renamed(earlier, "x_files", "x_files (2)");
      expected["x_files"] = "theirs";
    }
    const QString result = Export(dir, Entries("new", 3));
    SetNameChangeHookForTesting(nullptr);
    EXPECT_EQ(result, c.come == STEP_BACK_FAILS ? QStringLiteral("E/FAIL ") : kChangedMeanwhile);
    if (c.come == FILE_THERE_BESIDE_FAILS) {
      EXPECT_NE(HiddenNames(Take(dir)), "");
      EXPECT_EQ(Export(dir, Entries("new", 3)), "E/FAIL ");
    }
    EXPECT_EQ(Take(dir), expected) << Names(Take(dir));
    // A file at the path is no folder to export into; the rest export whole.
    if (c.come != FOLDER && c.come != STEP_BACK_FAILS) continue;
    EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
    ExpectNewOverEarlier(expected, Take(dir), 3);
  }
}

// A name change that fails once the new folder is whole (the move of the user's folder into
// it, the exchange, the index's rename) ends as any failed export: the error dialog and the
// earlier export as it was, the user's folders back at their paths, nothing beside. The next
// export is whole.
TEST_F(ExportAllExchangeTest, FailedNameChangeLeavesTheEarlierExport) {
  const struct {
    const char* what;
    const char* name;
  } cases[] = {
      {"the user's folder", "mine"},
      {"the user's folder among the pictures", "sub"},
      {"the folders' exchange", "x_files"},
      {"the index's name", "x.html"},
  };
  for (const bool exchange : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(exchange ? "exchanged, " : "stepped aside, ") + c.what);
      TempFolder temp;
      const QString dir = QString::fromStdString(temp.path());
      MakeEarlier(dir);
      const Snapshot earlier = Take(dir);
      export_files::SetFolderExchangeForTesting(exchange);
      // Only the first such call fails: putting things back may use the same name.
      const std::string failed = c.name;
      auto failures = std::make_shared<std::atomic<int>>(0);
      SetNameChangeHookForTesting([failed, failures](const char* name) {
        return failed == name && failures->fetch_add(1) == 0 ? EIO : 0;
      });
      EXPECT_EQ(Export(dir, Entries("new", 3)), "E/FAIL ");
      SetNameChangeHookForTesting(nullptr);
      EXPECT_EQ(failures->load() > 0, true);
      EXPECT_EQ(Take(dir), earlier);
      EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
      ExpectNewOverEarlier(earlier, Take(dir), 3);
    }
  }
}

// The child's side of the kill tests: an export of the new entries over the folder the parent
// names, killed after a delay from its start, from the moment its new companion folder is
// whole beside the earlier one, or at its n-th change of a name.
constexpr char kKilledFolder[] = "HARVEL_KILLED_EXCHANGE_FOLDER";
constexpr char kKilledDelay[] = "HARVEL_KILLED_EXCHANGE_DELAY_US";
constexpr char kKilledFromMadeUp[] = "HARVEL_KILLED_EXCHANGE_FROM_MADE_UP";
constexpr char kKilledAtChange[] = "HARVEL_KILLED_EXCHANGE_AT_CHANGE";
constexpr char kKilledEntries[] = "HARVEL_KILLED_EXCHANGE_ENTRIES";
constexpr char kKilledStepAside[] = "HARVEL_KILLED_EXCHANGE_STEP_ASIDE";
// Killed at the second change of this name: where the name is taken, the rename that follows
// a failed link of it. Changes of the name in kKilledLinkFails fail.
constexpr char kKilledAtName[] = "HARVEL_KILLED_EXCHANGE_AT_NAME";
constexpr char kKilledLinkFails[] = "HARVEL_KILLED_EXCHANGE_LINK_FAILS";
// Killed at this change of kKilledAtName instead (1: where a file with a hidden name takes it).
constexpr char kKilledAtNameChange[] = "HARVEL_KILLED_EXCHANGE_AT_NAME_CHANGE";
// Every file is made with a hidden name, as where the file system makes none without.
constexpr char kKilledHiddenFiles[] = "HARVEL_KILLED_EXCHANGE_HIDDEN_FILES";
// What comes at the user's folder "mine" (ComeAtMine) at the exchange, with kKilledAtChange.
constexpr char kKilledComeAtMine[] = "HARVEL_KILLED_EXCHANGE_COME_AT_MINE";
constexpr int kTimedKillEntries = 150;

// Makes `what` come at the user's folder in the companion folder of an export in `folder`,
// once the export has moved that folder: a file, a link, or a folder at the name of a file in
// it.
bool ComeAtMine(const std::string& folder, const std::string& what) {
  const std::string mine = folder + "/x_files/mine";
  if (what == "file") return harvel_test::WriteFile(mine, "theirs");
  if (what == "link") return symlink("notes.txt", mine.c_str()) == 0;
  return harvel_test::MakeFolders(mine + "/sub/deep.txt");
}

// A hook of name changes that makes `come` (if any) come at the user's folder at the exchange,
// the first change of the companion folder's name, and counts every change in `changes`.
std::function<int(const char*)> ComingAtTheExchange(const std::string& folder,
                                                    const std::string& come,
                                                    std::function<void(int)> counted) {
  auto changes = std::make_shared<std::atomic<int>>(0);
  auto came = std::make_shared<std::atomic<bool>>(false);
  return [folder, come, counted, changes, came](const char* name) {
    if (!come.empty() && std::strcmp(name, "x_files") == 0 && !came->exchange(true)) {
      EXPECT_TRUE(ComeAtMine(folder, come));
    }
    counted(changes->fetch_add(1) + 1);
    return 0;
  };
}
constexpr int kCountedKillEntries = 3;

void KillAfter(long delay_us) {
  std::thread([delay_us] {
    usleep(static_cast<useconds_t>(delay_us));
    kill(getpid(), SIGKILL);
  }).detach();
}

TEST_F(ExportAllExchangeTest, KilledExportChild) {
  if (qEnvironmentVariableIsEmpty(kKilledFolder)) GTEST_SKIP() << "run by the kill tests";
  const long delay_us = qEnvironmentVariable(kKilledDelay).toLong();
  export_files::SetFolderExchangeForTesting(qEnvironmentVariableIsEmpty(kKilledStepAside));
  SetFilesWithoutNameForTesting(qEnvironmentVariableIsEmpty(kKilledHiddenFiles));
  if (!qEnvironmentVariableIsEmpty(kKilledAtName)) {
    const std::string at = qEnvironmentVariable(kKilledAtName).toStdString();
    const std::string fails = qEnvironmentVariable(kKilledLinkFails).toStdString();
    const int kill_at = qEnvironmentVariableIsEmpty(kKilledAtNameChange)
                            ? 2
                            : qEnvironmentVariableIntValue(kKilledAtNameChange);
    auto changes = std::make_shared<std::atomic<int>>(0);
    SetNameChangeHookForTesting([at, fails, changes, kill_at](const char* name) {
      if (at == name && changes->fetch_add(1) + 1 == kill_at) kill(getpid(), SIGKILL);
      return fails == name ? EIO : 0;
    });
  } else if (!qEnvironmentVariableIsEmpty(kKilledAtChange)) {
    const int at = qEnvironmentVariable(kKilledAtChange).toInt();
    SetNameChangeHookForTesting(ComingAtTheExchange(
        qEnvironmentVariable(kKilledFolder).toStdString(),
        qEnvironmentVariable(kKilledComeAtMine).toStdString(), [at](int change) {
          if (change == at) kill(getpid(), SIGKILL);
        }));
  } else if (qEnvironmentVariableIsEmpty(kKilledFromMadeUp)) {
    KillAfter(delay_us);
  } else {
    export_files::SetFolderMadeUpHookForTesting([delay_us] { KillAfter(delay_us); });
  }
  Export(qEnvironmentVariable(kKilledFolder),
         Entries("new", qEnvironmentVariableIntValue(kKilledEntries)));
  // Outlived the export: the parent finds the new one whole.
  _exit(0);
}

// Runs the child over `dir` with `settings` in its environment; false when it did not end.
bool RunKilledChild(const QString& dir, const std::map<const char*, QString>& settings) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kKilledFolder, dir);
  for (const auto& setting : settings) environment.insert(setting.first, setting.second);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ExportAllExchangeTest.KilledExportChild")});
  return child.waitForFinished(60000);
}

// What a killed export leaves in sight (Visible) of an export over `earlier` that makes
// `whole`: one of the two exports whole, or one of the moments its next export puts right,
// each a few calls long: the user's folders moving into the new folder just before the
// exchange, the new folder in place before its index has its name, and, where names cannot
// be exchanged, the earlier folder gone aside before the new one has come.
enum class Left { EARLIER, WHOLE, USER_FOLDERS_MOVING, INDEX_UNNAMED, FOLDER_ASIDE, NEITHER };
Left WhatWasLeft(const Snapshot& left, const Snapshot& earlier, const Snapshot& whole) {
  if (left == earlier) return Left::EARLIER;
  if (left == whole) return Left::WHOLE;
  Snapshot index_unnamed = whole;
  index_unnamed["x.html"] = earlier.at("x.html");
  index_unnamed["x_files/.kavri-index"] = whole.at("x.html");
  if (left == index_unnamed) return Left::INDEX_UNNAMED;
  if (left == Snapshot{{"x.html", earlier.at("x.html")}}) return Left::FOLDER_ASIDE;
  if (WithoutUserFolders(left) == WithoutUserFolders(earlier)) return Left::USER_FOLDERS_MOVING;
  return Left::NEITHER;
}

// A process killed at any moment of an export of all entries over an earlier one of other
// contents leaves the earlier export byte for byte or the whole new one; a folder it leaves
// beside the companion folder goes with the next export of the name, which is then whole.
TEST_F(ExportAllExchangeTest, KilledExportAllLeavesTheEarlierOrTheWholeNewExport) {
  // What the two ends look like: the earlier export, and the new one made over it.
  TempFolder reference;
  const QString reference_dir = QString::fromStdString(reference.path());
  MakeEarlier(reference_dir);
  const Snapshot earlier = Take(reference_dir);
  ASSERT_EQ(Export(reference_dir, Entries("new", kTimedKillEntries)), "H/OK ");
  const Snapshot whole = Take(reference_dir);

  const struct {
    bool from_made_up;
    std::vector<long> delays_us;
  } kills[] = {
      {false, {0, 30000, 100000, 300000}},
      {true, {0, 30, 100, 300, 1000, 3000}},
  };
  int kept_earlier = 0, made_whole = 0;
  for (const bool step_aside : {false, true}) {
    for (const auto& k : kills) {
      for (const long delay : k.delays_us) {
        SCOPED_TRACE(
            (step_aside ? "stepped aside, " : "exchanged, ") +
            std::string(k.from_made_up ? "from the folder made up, " : "from the start, ") +
            std::to_string(delay) + " us");
        TempFolder temp;
        const QString dir = QString::fromStdString(temp.path());
        MakeEarlier(dir);
        std::map<const char*, QString> settings = {
            {kKilledDelay, QString::number(delay)},
            {kKilledEntries, QString::number(kTimedKillEntries)}};
        if (k.from_made_up) settings[kKilledFromMadeUp] = "1";
        if (step_aside) settings[kKilledStepAside] = "1";
        ASSERT_TRUE(RunKilledChild(dir, settings));
        const Snapshot left = Visible(Take(dir));
        const Left what = WhatWasLeft(left, earlier, whole);
        if (what == Left::EARLIER) ++kept_earlier;
        if (what == Left::WHOLE) ++made_whole;
        EXPECT_NE(what, Left::NEITHER) << "neither export: " << Names(left);
        EXPECT_EQ(Export(dir, Entries("new", kTimedKillEntries)), "H/OK ");
        EXPECT_EQ(Take(dir), whole);
      }
    }
  }
  // The kills fell both before and after the new export took its place.
  EXPECT_GT(kept_earlier, 0);
  EXPECT_GT(made_whole, 0);
}

// Where the export writes into the earlier folders file by file (a file it cannot link, the
// companion folder a mount), a kill just before the index takes its name leaves the earlier
// index; what it leaves beside goes with the next export of the name, however many such kills
// came before it, also where every file is made with a hidden name.
TEST_F(ExportAllExchangeTest, KilledBeforeTheIndexInPlaceLeavesNothingTheNextExportKeeps) {
  const struct {
    const char* what;
    bool mount;
    bool hidden_files;
  } cases[] = {
      {"a file that cannot be linked", false, false},
      {"the companion folder a mount", true, false},
      {"the companion folder a mount, files with hidden names", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mount && geteuid() != 0) continue;
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const std::string companion = temp / "x_files";
    if (c.mount && mount(companion.c_str(), companion.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      GTEST_SKIP() << "nothing can be mounted here";
    }
    const std::string earlier_index = harvel_test::ReadFile(temp / "x.html");
    const QString fails = c.mount ? QString() : QStringLiteral("notes.txt");
    std::map<const char*, QString> settings = {
        {kKilledAtName, QStringLiteral("x.html")},
        {kKilledLinkFails, fails},
        {kKilledEntries, QString::number(kCountedKillEntries)}};
    // A file with a hidden name takes its own by one rename.
    if (c.hidden_files) {
      settings[kKilledHiddenFiles] = "1";
      settings[kKilledAtNameChange] = "1";
    }
    for (int kill = 0; kill < 2; ++kill) {
      ASSERT_TRUE(RunKilledChild(dir, settings));
      EXPECT_EQ(harvel_test::ReadFile(temp / "x.html"), earlier_index);
    }
    const std::string failed = fails.toStdString();
    SetNameChangeHookForTesting([failed](const char* name) { return failed == name ? EIO : 0; });
    EXPECT_EQ(Export(dir, Entries("new", kCountedKillEntries)), "H/OK ");
    SetNameChangeHookForTesting(nullptr);
    EXPECT_EQ(HiddenNames(Take(dir)), "");
    EXPECT_NE(harvel_test::ReadFile(temp / "x.html").find("3 result(s)"), std::string::npos);
    if (c.mount) {
      EXPECT_EQ(umount2(companion.c_str(), MNT_DETACH), 0);
    }
    DetachMountsBelow(temp.path());
  }
}

// A kill at each change of a name an export makes, the last ones included: one export whole
// or a moment the next export puts right, and once the index has its name, everything the
// user had in the companion folder at its path. The next export is whole.
TEST_F(ExportAllExchangeTest, KilledAtEachNameChangeLeavesTheUsersEntriesAtTheirPaths) {
  for (const bool step_aside : {false, true}) {
    SCOPED_TRACE(step_aside ? "stepped aside" : "exchanged");
    export_files::SetFolderExchangeForTesting(!step_aside);
    TempFolder reference;
    const QString reference_dir = QString::fromStdString(reference.path());
    MakeEarlier(reference_dir);
    const Snapshot earlier = Take(reference_dir);
    int changes = 0;
    SetNameChangeHookForTesting([&changes](const char*) {
      ++changes;
      return 0;
    });
    ASSERT_EQ(Export(reference_dir, Entries("new", kCountedKillEntries)), "H/OK ");
    SetNameChangeHookForTesting(nullptr);
    const Snapshot whole = Take(reference_dir);
    ASSERT_GT(changes, 0);
    std::map<Left, int> seen;
    for (int at = 1; at <= changes; ++at) {
      SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
      TempFolder temp;
      const QString dir = QString::fromStdString(temp.path());
      MakeEarlier(dir);
      std::map<const char*, QString> settings = {
          {kKilledAtChange, QString::number(at)},
          {kKilledEntries, QString::number(kCountedKillEntries)}};
      if (step_aside) settings[kKilledStepAside] = "1";
      ASSERT_TRUE(RunKilledChild(dir, settings));
      const Snapshot left = Visible(Take(dir));
      const Left what = WhatWasLeft(left, earlier, whole);
      ++seen[what];
      EXPECT_NE(what, Left::NEITHER) << "neither export: " << Names(left);
      if (left.count("x.html") != 0 && left.at("x.html") == whole.at("x.html")) {
        EXPECT_EQ(left, whole) << "the index has its name";
      }
      EXPECT_EQ(Export(dir, Entries("new", kCountedKillEntries)), "H/OK ");
      EXPECT_EQ(Take(dir), whole);
    }
    // The kills fell in every moment of the export.
    EXPECT_GT(seen[Left::EARLIER], 0);
    EXPECT_GT(seen[Left::USER_FOLDERS_MOVING], 0);
    EXPECT_GT(seen[Left::INDEX_UNNAMED], 0);
    EXPECT_GT(seen[Left::WHOLE], 0);
    if (step_aside) {
      EXPECT_GT(seen[Left::FOLDER_ASIDE], 0);
    }
  }
}

// A kill at each change of a name from the exchange on, where something came at the user's
// folder that the export moved: from the undo of the exchange on, through the putting back of
// the folder, the next export puts right what the kill left. It is then whole, with nothing
// hidden, and each of the user's files and what came there once, none lost nor doubled.
TEST_F(ExportAllExchangeTest, KilledWhileTheMovedFolderGoesBackLeavesNothingHidden) {
  const std::vector<std::string> users = {"mine/a.txt", "mine/sub/deep.txt", "notes.txt",
                                          "images/logo.png", "images/sub/b.txt", "theirs"};
  for (const char* come : {"file", "link", "folder"}) {
    SCOPED_TRACE(std::string("a ") + come + " at the user's folder");
    TempFolder reference;
    const QString reference_dir = QString::fromStdString(reference.path());
    MakeEarlier(reference_dir);
    // The exchange is the first change that names the companion folder.
    int changes = 0, exchange = 0;
    const auto counted =
        ComingAtTheExchange(reference.path(), come, [&](int change) { changes = change; });
    SetNameChangeHookForTesting([&, counted](const char* name) {
      const int result = counted(name);
      if (exchange == 0 && std::strcmp(name, "x_files") == 0) exchange = changes;
      return result;
    });
    ASSERT_EQ(Export(reference_dir, Entries("new", kCountedKillEntries)), kChangedMeanwhile);
    SetNameChangeHookForTesting(nullptr);
    ASSERT_GT(exchange, 0);
    ASSERT_GT(changes, exchange);
    for (int at = exchange; at <= changes; ++at) {
      SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
      TempFolder temp;
      const QString dir = QString::fromStdString(temp.path());
      MakeEarlier(dir);
      ASSERT_TRUE(RunKilledChild(dir, {{kKilledAtChange, QString::number(at)},
                                       {kKilledComeAtMine, QString::fromLatin1(come)},
                                       {kKilledEntries, QString::number(kCountedKillEntries)}}));
      EXPECT_EQ(Export(dir, Entries("new", kCountedKillEntries)), "H/OK ");
      const Snapshot next = Take(dir);
      EXPECT_EQ(HiddenNames(next), "") << Names(next);
      EXPECT_NE(next.at("x_files/run2.html").find("new page 2"), std::string::npos);
      std::map<std::string, int> seen;
      for (const auto& entry : next) ++seen[entry.second];
      for (const std::string& user : users) {
        if (user == "theirs" && std::strcmp(come, "file") != 0) continue;
        EXPECT_EQ(seen[user], 1) << user << " in " << Names(next);
      }
      if (std::strcmp(come, "link") == 0) {
        EXPECT_EQ(seen["link to notes.txt"], 2) << Names(next);
      }
    }
  }
}

}  // namespace
