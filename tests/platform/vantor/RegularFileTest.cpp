/*
 * Checks vantor::OpenRegularFile against a real temporary folder. One test expects links, folders,
 * FIFOs and missing names to give -1 with a particular errno; the other examines the descriptor,
 * mode and contents of a file it creates.
 */
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempFolder.h"
#include "vantor/RegularFile.h"

using harvel_test::MakeFolders;
using harvel_test::ReadFile;
using harvel_test::TempFolder;
using harvel_test::WriteFile;

TEST(VantorRegularFile, OpensRegularFilesOnlyAndNeverWaits) {
  TempFolder temp;
  WriteFile(temp / "private", "secret");
  // The link leads to a regular file with contents: following it in the O_TRUNC row would empty
  // "private", which the last check would notice.
  ASSERT_EQ(symlink((temp / "private").c_str(), (temp / "link").c_str()), 0);
  MakeFolders(temp / "folder");
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int flags;
    int error;
  } cases[] = {
      {"link", O_WRONLY | O_CREAT | O_TRUNC, ELOOP},
      {"link", O_RDONLY, ELOOP},
      {"folder", O_RDONLY, EISDIR},
      // No process ever opens the other end: a plain open would wait for ever.
      {"fifo", O_RDONLY, EINVAL},
      {"fifo", O_WRONLY | O_APPEND, EINVAL},
      {"missing", O_RDONLY, ENOENT},
  };
  for (const Case& c : cases) {
    // Cleared so that a code left by the row before cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(vantor::OpenRegularFile(temp / c.name, c.flags), -1) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
  EXPECT_EQ(ReadFile(temp / "private"), "secret");
}

TEST(VantorRegularFile, GivesAnOrdinaryDescriptorAndCreatesWithTheMode) {
  TempFolder temp;
  // A fixed mask makes the result predictable: 022 removes write bits that 0640 does not have,
  // while a mask of 077 would leave 0600.
  const mode_t old_mask = umask(022);
  const int fd = vantor::OpenRegularFile(temp / "made.log", O_WRONLY | O_CREAT | O_APPEND, 0640);
  umask(old_mask);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "line\n", 5), 5);
  // Reads and writes must block as usual, even though opening must not wait on a FIFO.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  close(fd);
  struct stat info;
  ASSERT_EQ(stat((temp / "made.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(temp / "made.log"), "line\n");
}
