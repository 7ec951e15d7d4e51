// File exports of HtmlGenerator: one entry as a page (or, through the PDF export, a PDF), all
// entries as an index with one page each, and a ready body as one page.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "ExportAside.h"
#include "ExportFiles.h"
#include "ExportFolders.h"
#include "ReportDialogs.h"
#include "core/AboutConstants.h"
#include "core/KavriTranslator.h"
#include "core/StatusIcons.h"
#include "core/TranslationKeys.h"
#include "logs/pages/EntryStatusTable.h"
#include "logs/pages/HtmlEscape.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"

using namespace export_files;

namespace {

const QString kHtmlSuffix = QStringLiteral(".html");
const QString kHtmSuffix = QStringLiteral(".htm");
const QString kFilesSuffix = QStringLiteral("_files");
const QString kLogTitleKey = QStringLiteral("Log");

// Every picture an exported page may name, in the order they are copied.
const QVector<QString>& ExportedImages() {
  static const QVector<QString> images = {
      STATUS_ICON_OK_BIG,
      STATUS_ICON_ERROR_BIG,
      STATUS_ICON_UNSUPPORTED_BIG,
      STATUS_ICON_WARNING_BIG,
      STATUS_ICON_ABORTED_BIG,
      STATUS_ICON_INVALID_BIG,
      STATUS_ICON_BROKEN_BIG,
      StatusIcons::SMALL_LOADING_ANIMATION,
      StatusIcons::STATUS_ICON_OK,
      StatusIcons::STATUS_ICON_ERROR,
      StatusIcons::STATUS_ICON_UNSUPPORTED,
      StatusIcons::STATUS_ICON_WARNING,
      StatusIcons::STATUS_ICON_ABORTED,
      StatusIcons::STATUS_ICON_INVALID,
      StatusIcons::STATUS_ICON_BROKEN,
  };
  return images;
}

// The exported pictures that `html` names, in one pass through it: every one of them lies
// below kImagesRoot, and a long page is gone through once rather than once a picture.
const QString kImagesRoot = QStringLiteral(":/kavri/Resources/Images/");
QSet<QString> NamedImages(const QString& html) {
  QSet<QString> named;
  for (int at = html.indexOf(kImagesRoot); at >= 0 && named.size() < ExportedImages().size();
       at = html.indexOf(kImagesRoot, at + kImagesRoot.size())) {
    const QStringRef rest = html.midRef(at);
    for (const QString& image : ExportedImages()) {
      if (rest.startsWith(image)) named.insert(image);
    }
  }
  return named;
}

// "x", "x.htm" and "x.html" all give "x.html"; the upper-case extension is not one.
QString PagePath(QString name) {
  if (name.endsWith(kHtmlSuffix)) {
    name.chop(kHtmlSuffix.size());
  } else if (name.endsWith(kHtmSuffix)) {
    name.chop(kHtmSuffix.size());
  }
  return name + kHtmlSuffix;
}

QString Stem(const QString& page_path) {
  return page_path.left(page_path.size() - kHtmlSuffix.size());
}

// The folder that holds `path` exists.
bool ParentExists(const QString& path) { return QDir(path).cdUp(); }

std::function<void(HtmlGenerator::ExportStep)>& StepHook() {
  static std::function<void(HtmlGenerator::ExportStep)> hook;
  return hook;
}

void Step(HtmlGenerator::ExportStep step) {
  if (StepHook()) StepHook()(step);
}

// The progress window of one page: built (0 of 0), then written (1 of 2, 2 of 2), with how
// far the work on the page has got: the building tells the first kBarBuilt percent of it,
// and the writing the rest.
constexpr int kBarBuilt = 90;
constexpr int kBarWhole = 100;
AsideShown PageShown(const AsideState& state) {
  if (state.all == 0) return PageBuildingShown(state);
  const int percent = PercentOf(state.part, state.parts);
  const int written = state.done >= state.all ? kBarWhole : std::max(kBarBuilt, percent);
  return {Filled(TranslationKeys::EXPORT_WRITING_PAGE_SHARE, {written}), written, kBarWhole};
}

// The steps of writing a page, each of which goes through all of it once, and the percent of
// the work on the page done once each is: told of a long page as the last share of that work,
// after its building (a short one passes too soon to show); false when the export is to stop.
// The shares follow the time each step takes: the encoding, told slice by slice, and the
// file's writing take most of it.
enum PageWriting { PAGE_JOINED, PAGE_PICTURES, PAGE_SPANS };
constexpr int kBarAfter[] = {kBarBuilt, 91, 93};
constexpr int kBarEncoded = 97;
constexpr int kLongPage = 1 << 22;  // characters
bool Writing(PageWriting step, const QString& page) {
  if (page.size() < kLongPage) return !AsideStopping();
  return AsideStepProgress(kBarAfter[step], kBarWhole);
}

// `page` in UTF-8, as QString::toUtf8 gives it. A long page is encoded a slice at a time,
// each telling how far the writing has got and asking whether to stop (false then).
constexpr int kEncodedSlice = 1 << 20;  // characters
bool Encoded(const QString& page, QByteArray* bytes) {
  const int size = page.size();
  if (size < kLongPage) {
    *bytes = page.toUtf8();
    return !AsideStopping();
  }
  bytes->clear();
  bytes->reserve(size);  // enough for a page of ASCII; more is added as needed
  for (int at = 0; at < size;) {
    int end = std::min(size, at + kEncodedSlice);
    // The two halves of a character beyond 16 bits are encoded together.
    if (end < size && page.at(end - 1).isHighSurrogate()) ++end;
    bytes->append(QStringView(page).mid(at, end - at).toUtf8());
    at = end;
    const qint64 told = kBarAfter[PAGE_SPANS] +
                        static_cast<qint64>(kBarEncoded - kBarAfter[PAGE_SPANS]) * at / size;
    if (!AsideStepProgress(told, kBarWhole)) return false;
  }
  return true;
}

AsideShown BodyShown(const AsideState& state) {
  const int written = PercentOf(state.done, state.all);
  return {Filled(TranslationKeys::EXPORT_WRITING_PAGE_SHARE, {written}), written, kBarWhole};
}

// What an entry of an export of all entries weighs beside its size: its page and the index's
// line are written whatever it holds.
constexpr qint64 kEntryBaseWeight = 4096;

// The work an export of all entries has before it, entry by entry, summed: before[n] is the
// work of the entries before n, before[size] the whole. An entry weighs its size (of record or
// HTML, in bytes) beside its base weight, so that the bar moves with the work: a long entry
// among short ones takes almost all of it.
QVector<qint64> WorkBefore(const QVector<qint64>& sizes) {
  QVector<qint64> before(sizes.size() + 1, 0);
  for (int n = 0; n < sizes.size(); ++n) {
    before[n + 1] = before[n] + kEntryBaseWeight + std::max<qint64>(sizes[n], 0);
  }
  return before;
}

// The progress window of all entries: the entries written, and while one takes its time, how
// far its page has got. The bar shows the share of the whole work done, in ten-thousandths.
constexpr int kBarAll = 10000;
AsideShown EntriesShown(const AsideState& state, const QVector<qint64>& before) {
  const int entries = before.size() - 1;
  const int written = std::min(std::max(state.done, 0), entries);
  // The work done, in hundredths of its units, as a share of the bar: rounded once only.
  const auto bar = [&](qint64 hundredths) {
    const qint64 whole = before.back() * 100;
    return whole > 0 ? static_cast<int>(std::min<qint64>(kBarAll, hundredths * kBarAll / whole))
                     : 0;
  };
  if (state.parts <= 0 || written >= entries) {
    return {Filled(TranslationKeys::EXPORT_ENTRIES_WRITTEN, {written, entries}),
            written >= entries ? kBarAll : bar(before[written] * 100), kBarAll};
  }
  const int percent = PercentOf(state.part, state.parts);
  const qint64 within = (before[written + 1] - before[written]) * percent;
  return {Filled(TranslationKeys::EXPORT_ENTRY_BUILDING, {written + 1, entries, percent}),
          bar(before[written] * 100 + within), kBarAll};
}

void ShowResult(bool ok, const QString& ok_title, const QString& ok_text,
                const QString& error_title, const QString& error_text) {
  mordu_service::InputRequest request(
      (ok ? ok_title : error_title).toStdString(), (ok ? ok_text : error_text).toStdString(),
      ok ? mordu_service::REQUEST_INFORMATION : mordu_service::REQUEST_ERROR,
      mordu_service::BUTTONS_OK);
  ReportDialogs::ShowResult(ReportDialogs::DialogParent(), request);
}

}  // namespace

// The files of one HTML export. The chosen folder, the companion folder and its picture
// folder are each opened once, the last two without following a link, and every file is
// made relative to them: a folder swapped for a link while the export runs is never written
// through. Each file is written without a name (FileBeside) and takes its name only when all
// are written and both folders still stand at their names, the page last; until then an
// earlier export of the same name is left whole, an export that does not get that far takes
// away what it made, and a killed one leaves none of its files. The pages of all entries take
// their names in a companion folder made up beside the earlier one, which the two then
// exchange (OpenToExchange), so that no export leaves some of its pages beside an earlier index.
class HtmlGenerator::ExportTarget {
 public:
  explicit ExportTarget(const QString& page_path)
      : chosen_path_(QFile::encodeName(QFileInfo(page_path).path())),
        page_name_(QFileInfo(page_path).fileName()),
        companion_name_(QFileInfo(Stem(page_path) + kFilesSuffix).fileName()),
        step_(StepName(QFile::encodeName(page_name_).toStdString())) {}
  ~ExportTarget() { Discard(); }
  ExportTarget(const ExportTarget&) = delete;
  ExportTarget& operator=(const ExportTarget&) = delete;

  // The chosen folder, and the companion and picture folders, made when missing. False when
  // the chosen folder is missing, when anything but a regular file stands at the page's name,
  // or when a folder is not a real folder of a trusted owner.
  bool Open() {
    if (!OpenChosen()) return false;
    if (!OpenFolder(chosen_.get(), QFile::encodeName(companion_name_), companion_,
                    made_companion_)) {
      return false;
    }
    Step(EXPORT_COMPANION_FOLDER_READY);
    if (!OpenFolder(companion_.get(), images_name_, images_, made_images_)) return false;
    Step(EXPORT_IMAGES_FOLDER_READY);
    RemoveLeftSteps();
    return true;
  }

  // For an export whose companion folder is made up whole beside the earlier export's and then
  // changes places with it (CommitByExchange): the chosen folder, and the earlier companion and
  // picture folders where they stand, none of which is written into. False when the chosen
  // folder is missing, when anything but a regular file stands at the page's name, or when an
  // earlier folder is not a real folder of a trusted owner. What an earlier export of the name
  // left when its process ended while its folders changed places is put right first.
  bool OpenToExchange() {
    if (!OpenChosen()) return false;
    exchange_ = true;
    // Watched from before the first look at what is mounted in the earlier folders.
    mounts_.reset(new MountWatch);
    const std::string companion = QFile::encodeName(companion_name_).toStdString();
    TidyLeftovers(chosen_.get(), companion, QFile::encodeName(page_name_).toStdString(),
                  images_name_.constData(), chosen_owner_);
    if (!OpenEarlierFolder(chosen_.get(), companion.c_str(), chosen_owner_, companion_)) {
      return false;
    }
    Step(EXPORT_COMPANION_FOLDER_READY);
    if (companion_.get() >= 0 &&
        !OpenEarlierFolder(companion_.get(), images_name_.constData(), chosen_owner_, images_)) {
      return false;
    }
    Step(EXPORT_IMAGES_FOLDER_READY);
    // A new folder cannot take the place of a mount: the files go into the earlier folders
    // instead, as into those of one entry.
    if (companion_.get() >= 0 &&
        (MountedAt(chosen_.get(), companion.c_str()) ||
         (images_.get() >= 0 && MountedAt(companion_.get(), images_name_.constData())))) {
      exchange_ = false;
      if (images_.get() < 0 && !OpenFolder(companion_.get(), images_name_, images_, made_images_)) {
        return false;
      }
      RemoveLeftSteps();
      return true;
    }
    RemoveLeftSteps();
    made_up_name_ = FreeBesideName(MadeUpFolderName(companion), companion);
    retired_name_ = FreeBesideName(RetiredFolderName(companion), companion);
    return true;
  }

  const QString& companion_name() const { return companion_name_; }
  const QString& page_name() const { return page_name_; }

  bool AddPicture(const QString& name, const QByteArray& bytes) {
    if (exchange_) return AddMadeUp(MADE_UP_PICTURE, images_.get(), name, bytes);
    return Add(images_.get(), name, bytes);
  }
  // Pages are given in UTF-8.
  bool AddEntryPage(const QString& name, const QByteArray& page) {
    if (exchange_) return AddMadeUp(MADE_UP_PAGE, companion_.get(), name, page);
    return Add(companion_.get(), name, page);
  }
  bool AddPage(const QByteArray& page) {
    if (exchange_) return AddMadeUp(MADE_UP_INDEX, chosen_.get(), page_name_, page);
    return Add(chosen_.get(), page_name_, page);
  }

  // Puts every file written so far in place, in the order written.
  bool Commit() { return exchange_ ? CommitByExchange() : CommitInPlace(); }
  // The export failed because something in the folders changed under it.
  bool changed_meanwhile() const { return changed_meanwhile_; }

 private:
  // A folder inside `parent` that only a trusted owner can have changed: the export's own
  // user, root, or the owner of the chosen folder, who can change all of it anyway.
  bool OpenFolder(int parent, const QByteArray& name, Descriptor& folder, bool& made) {
    made = mkdirat(parent, name.constData(), 0777) == 0;
    if (!made && errno != EEXIST) return false;
    folder.Reset(openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (folder.get() >= 0 && fstat(folder.get(), &info) == 0 &&
        (info.st_uid == geteuid() || info.st_uid == 0 || info.st_uid == chosen_owner_)) {
      return true;
    }
    folder.Reset(-1);
    made = false;
    return false;
  }

  bool Add(int folder, const QString& name, const QByteArray& bytes) {
    FileBeside file;
    if (!WriteBesideName(folder, QFile::encodeName(name), bytes, &file,
                         HiddenFileName(step_, hidden_written_))) {
      return false;
    }
    if (file.unnamed == nullptr) ++hidden_written_;
    pending_.push_back(std::move(file));
    return true;
  }

  // Every file written takes its name, in the order written; those not put in place go when
  // the export ends. False, with nothing put in place, when a folder no longer stands at its
  // name: the pages would not be where their links say.
  bool CommitInPlace() {
    if (!StillAt(chosen_.get(), QFile::encodeName(companion_name_), companion_.get()) ||
        !StillAt(companion_.get(), images_name_, images_.get())) {
      return Changed();
    }
    size_t done = 0;
    for (; done < pending_.size(); ++done) {
      if (!PutInPlaceOfRegular(pending_[done], step_)) break;
      kept_ = true;
    }
    const bool all = done == pending_.size();
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
    return all;
  }

  // A file that takes the place of an earlier one goes through a name the next export of the
  // same name knows (StepName), and one written straight into the folders with a hidden name
  // has one it knows too (HiddenFileName): what a process killed in between leaves goes then.
  void RemoveLeftSteps() {
    RemoveLeftFiles({chosen_.get(), companion_.get(), images_.get()}, step_);
  }

  // The chosen folder, and who owns it; false when it is missing or anything but a regular
  // file stands at the page's name.
  bool OpenChosen() {
    struct stat chosen;
    if (!OpenChosenFolder(chosen_path_, QFile::encodeName(page_name_), chosen_) ||
        fstat(chosen_.get(), &chosen) != 0) {
      return false;
    }
    chosen_owner_ = chosen.st_uid;
    return true;
  }

  // Where a file of a made-up folder goes in it.
  enum MadeUpPlace { MADE_UP_PAGE, MADE_UP_PICTURE, MADE_UP_INDEX };

  // `bytes` written without a name (or, past what the process may hold open, with a hidden one
  // in the made-up folder) to take `name` in the made-up folder; `earlier` is the folder of
  // the earlier export that holds the file it replaces, whose bits it takes.
  bool AddMadeUp(MadeUpPlace place, int earlier, const QString& name, const QByteArray& bytes) {
    const QByteArray encoded = QFile::encodeName(name);
    if (encoded.isEmpty() || encoded.contains('/') ||
        (earlier >= 0 && !MayReplace(earlier, encoded.constData()))) {
      return false;
    }
    FileBeside file;
    const FileBesidePlaces places{chosen_.get(), [this] { return MadeUpFolder(); }, earlier,
                                  std::string()};
    if (!WriteFileBesideAt(places, encoded.toStdString(), bytes.constData(),
                           static_cast<size_t>(bytes.size()), false, &file)) {
      return false;
    }
    if (place == MADE_UP_INDEX) {
      index_.reset(new FileBeside(std::move(file)));
    } else {
      made_up_.push_back({std::move(file), place});
    }
    return true;
  }

  // The made-up folder, made (and marked) when first asked for; -1 when it cannot be. It is
  // given the earlier folder's mode, owners and attributes before any file takes a name in it;
  // where it cannot have them all, it does not take the earlier one's place.
  int MadeUpFolder() {
    if (made_up_folder_.get() >= 0 || made_up_failed_) return made_up_folder_.get();
    made_up_failed_ = true;
    const char* name = made_up_name_.c_str();
    if (mkdirat(chosen_.get(), name, companion_.get() >= 0 ? 0700 : 0777) != 0) return -1;
    made_up_made_ = true;
    made_up_folder_.Reset(
        openat(chosen_.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    int mark = -1;
    if (made_up_folder_.get() >= 0 && fstat(made_up_folder_.get(), &info) == 0 &&
        info.st_uid == geteuid()) {
      mark = openat(made_up_folder_.get(), kMadeUpMark,
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (mark < 0 || close(mark) != 0) {
      made_up_folder_.Reset(-1);
      return -1;
    }
    if (companion_.get() >= 0 && !GiveFolderTraits(companion_.get(), made_up_folder_.get())) {
      into_earlier_ = true;
    }
    made_up_failed_ = false;
    return made_up_folder_.get();
  }

  // The picture folder inside the made-up folder, made when first asked for, with the earlier
  // picture folder's mode, owners and attributes.
  int MadeUpPictures() {
    if (made_up_pictures_.get() >= 0) return made_up_pictures_.get();
    const int folder = MadeUpFolder();
    if (folder < 0 ||
        mkdirat(folder, images_name_.constData(), images_.get() >= 0 ? 0700 : 0777) != 0) {
      return -1;
    }
    made_up_pictures_.Reset(
        openat(folder, images_name_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (made_up_pictures_.get() >= 0 &&
        (fstat(made_up_pictures_.get(), &info) != 0 || info.st_uid != geteuid())) {
      made_up_pictures_.Reset(-1);
    }
    if (made_up_pictures_.get() >= 0 && images_.get() >= 0 &&
        !GiveFolderTraits(images_.get(), made_up_pictures_.get())) {
      into_earlier_ = true;
    }
    return made_up_pictures_.get();
  }

  // A name beside the companion folder that nothing stands at: `wanted` unless something an
  // earlier export left there could not be put right, else one of this export's own.
  std::string FreeBesideName(const std::string& wanted, const std::string& companion) {
    struct stat info;
    if (fstatat(chosen_.get(), wanted.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return wanted;
    return HiddenNameOf(companion + std::to_string(QRandomGenerator::global()->generate64()),
                        wanted.back());
  }

  // The earlier export's folders still stand where they were opened, and nothing but a
  // regular file at the page's name.
  bool EarlierStillAt() const {
    const QByteArray companion = QFile::encodeName(companion_name_);
    struct stat info;
    if (companion_.get() < 0) {
      if (fstatat(chosen_.get(), companion.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 ||
          errno != ENOENT) {
        return false;
      }
    } else if (!StillAt(chosen_.get(), companion, companion_.get()) ||
               (images_.get() >= 0 ? !StillAt(companion_.get(), images_name_, images_.get())
                                   : fstatat(companion_.get(), images_name_.constData(), &info,
                                             AT_SYMLINK_NOFOLLOW) == 0)) {
      return false;
    }
    return MayReplace(chosen_.get(), QFile::encodeName(page_name_).constData());
  }

  // Every file written takes its name in the made-up folder, the index in place of the mark,
  // what the earlier folder holds beside the export's files is linked in, and the made-up
  // folder and the earlier one change places; then the index takes its name, and what is
  // left of the earlier folder goes. The earlier folder's own folders are moved in last, just
  // before the exchange, and go back should it not be made. A process killed at any moment
  // leaves the earlier export or the new one whole, but between those two last steps, the new
  // folder beside the earlier index: the next export of the name gives the index its name
  // first. Where the new folder cannot be all the earlier one was, the files go into the
  // earlier one instead (CommitIntoEarlier). What the user mounts in the earlier folder after
  // that was looked at ends the export, the earlier folder at its path; what the user saves
  // or removes there until the exchange is so in the new folder.
  bool CommitByExchange() {
    const int folder = MadeUpFolder();
    if (index_ == nullptr || folder < 0) return false;
    if (!EarlierStillAt()) return Changed();
    if (companion_.get() >= 0) {
      // The earlier pictures go with the new folder too when the new export has none.
      if (images_.get() >= 0 && MadeUpPictures() < 0) return false;
      if (!CarriedOver(&carried_, &carried_pictures_)) return CommitIntoEarlier();
    }
    FileBeside index = *index_;
    index.folder = folder;
    index.name = kMadeUpMark;
    if (!PutFileInPlace(index)) return false;
    index_.reset();
    for (const MadeUp& file : made_up_) {
      const int into = file.place == MADE_UP_PICTURE ? MadeUpPictures() : folder;
      if (into < 0 || !PutFileAt(file.file, into, file.file.name)) return false;
    }
    made_up_.clear();
    if ((made_up_pictures_.get() >= 0 && fsync(made_up_pictures_.get()) != 0) ||
        fsync(folder) != 0) {
      return false;
    }
    FolderMadeUp();
    if (!StillAt(chosen_.get(), QByteArray::fromStdString(made_up_name_), folder) ||
        !EarlierStillAt()) {
      return Changed();
    }
    if (companion_.get() >= 0 &&
        (!MoveCarried(companion_.get(), folder, carried_, &changed_meanwhile_) ||
         (images_.get() >= 0 && !MoveCarried(images_.get(), made_up_pictures_.get(),
                                             carried_pictures_, &changed_meanwhile_)))) {
      return false;
    }
    // Something mounted or come meanwhile that cannot go with the new folder: the export ends
    // with the earlier one as it was.
    if (!EarlierStillCarriable(false)) return Changed();
    if (!TakePlaces()) return false;
    if (companion_.get() >= 0) {
      RefreshCarried(companion_.get(), folder, carried_);
      if (images_.get() >= 0) {
        RefreshCarried(images_.get(), made_up_pictures_.get(), carried_pictures_);
      }
    }
    if (!retired_at_.empty()) {
      PutBackAt(chosen_.get(), retired_at_.c_str(), chosen_.get(),
                QFile::encodeName(companion_name_).constData(), chosen_owner_);
    }
    return StillAt(chosen_.get(), QFile::encodeName(companion_name_), folder);
  }

  bool Changed() {
    changed_meanwhile_ = true;
    return false;
  }

  // Whether what the earlier folders hold can still all go with the new one: looked at again
  // just before and right after (`again`) the two change places, every entry where anything
  // was mounted since the last look, else those come since the plan. Right after, while the
  // new index waits for its name, only when something was mounted or a folder's entries have
  // changed since the look before.
  bool EarlierStillCarriable(bool again) {
    if (companion_.get() < 0) return true;
    const bool all = mounts_ == nullptr || mounts_->Changed();
    if (again && !all && EntriesUnchanged(companion_.get(), &companion_changed_) &&
        (images_.get() < 0 || EntriesUnchanged(images_.get(), &pictures_changed_))) {
      return true;
    }
    // Dated before they are looked through: what changes meanwhile dates them again.
    EntriesUnchanged(companion_.get(), &companion_changed_);
    if (images_.get() >= 0) EntriesUnchanged(images_.get(), &pictures_changed_);
    return StillCarriable(companion_.get(), carried_, all) &&
           (images_.get() < 0 || StillCarriable(images_.get(), carried_pictures_, all));
  }

  // Whether the open folder's entries last changed at `*at`, which then takes that time.
  static bool EntriesUnchanged(int folder, struct timespec* at) {
    struct stat info;
    if (fstat(folder, &info) != 0) {
      *at = {};
      return false;
    }
    const bool same = at->tv_sec == info.st_mtim.tv_sec && at->tv_nsec == info.st_mtim.tv_nsec &&
                      (at->tv_sec != 0 || at->tv_nsec != 0);
    *at = info.st_mtim;
    return same;
  }

  // What the earlier folders hold beside the files the export writes, planned to go with the
  // made-up folders (`carried`, `pictures`), its files linked in. False when the made-up
  // folders could not be given all the earlier ones are, or not all the earlier ones hold can
  // go with them: a mount, a folder the process may not move, a file it may not link.
  bool CarriedOver(CarryPlan* carried, CarryPlan* pictures) {
    if (into_earlier_ || MountedAt(chosen_.get(), QFile::encodeName(companion_name_).constData()) ||
        (images_.get() >= 0 && MountedAt(companion_.get(), images_name_.constData()))) {
      return false;
    }
    std::unordered_set<std::string> own_pages, own_pictures;
    for (const MadeUp& file : made_up_) {
      (file.place == MADE_UP_PICTURE ? own_pictures : own_pages).insert(file.file.name);
    }
    return PlanCarry(companion_.get(), own_pages, images_name_.constData(), carried) &&
           (images_.get() < 0 || PlanCarry(images_.get(), own_pictures, "", pictures)) &&
           LinkCarried(companion_.get(), made_up_folder_.get(), carried) &&
           (images_.get() < 0 || LinkCarried(images_.get(), made_up_pictures_.get(), pictures));
  }

  // Every file written takes the place of its namesake in the earlier folders, in the order
  // written, and the index last, as in an export of one entry: the earlier folders stay as
  // they are. Only here may a failure partway leave new pages beside earlier ones.
  bool CommitIntoEarlier() {
    const bool pictures = std::any_of(made_up_.begin(), made_up_.end(), [](const MadeUp& file) {
      return file.place == MADE_UP_PICTURE;
    });
    if (pictures && images_.get() < 0 &&
        !OpenFolder(companion_.get(), images_name_, images_, made_images_)) {
      return false;
    }
    size_t done = 0;
    for (; done < made_up_.size(); ++done) {
      const MadeUp& file = made_up_[done];
      const int into = file.place == MADE_UP_PICTURE ? images_.get() : companion_.get();
      if (!MayReplace(into, file.file.name.c_str()) ||
          !PutFileOver(file.file, into, file.file.name, step_)) {
        break;
      }
      kept_ = true;
    }
    const bool all = done == made_up_.size();
    made_up_.erase(made_up_.begin(), made_up_.begin() + static_cast<std::ptrdiff_t>(done));
    const std::string page = QFile::encodeName(page_name_).toStdString();
    if (!all || !MayReplace(chosen_.get(), page.c_str()) ||
        !PutFileOver(*index_, chosen_.get(), page, step_)) {
      return false;
    }
    index_.reset();
    kept_ = true;
    return true;
  }

  // The made-up folder takes the companion folder's name and the index the page's; on a file
  // system without an exchange of two names, the earlier folder steps aside first. False, with
  // the earlier export in place, when a step fails.
  bool TakePlaces() {
    const int chosen = chosen_.get();
    const QByteArray companion_bytes = QFile::encodeName(companion_name_);
    const char* companion = companion_bytes.constData();
    const char* made_up = made_up_name_.c_str();
    const char* retired = retired_name_.c_str();
    const QByteArray page = QFile::encodeName(page_name_);
    enum { NO_EARLIER, EXCHANGED, STEPPED_ASIDE } how = NO_EARLIER;
    if (companion_.get() >= 0) {
      switch (ExchangeNames(chosen, made_up, companion)) {
        case Exchange::DONE:
          how = EXCHANGED;
          break;
        case Exchange::UNSUPPORTED:
          if (!MoveToFreeName(chosen, companion, chosen, retired)) return false;
          if (!MoveToFreeName(chosen, made_up, chosen, companion)) {
            // Something come at the path once the earlier folder stepped aside ends the export
            // as one come at the exchange does; the earlier folder goes back, tried again as
            // there.
            struct stat come;
            if (fstatat(chosen, companion, &come, AT_SYMLINK_NOFOLLOW) == 0) {
              changed_meanwhile_ = true;
            }
            aside_name_ = retired_name_;
            stepped_back_ = StepBack();
            return false;
          }
          how = STEPPED_ASIDE;
          break;
        case Exchange::FAILED:
          return false;
      }
    } else if (!MoveToFreeName(chosen, made_up, chosen, companion)) {
      return false;
    }
    // Looked at right after the exchange: what came into the earlier folder just before it is
    // with that folder, now out of sight, and goes back to its path with it.
    if (how != NO_EARLIER && !EarlierStillCarriable(true)) changed_meanwhile_ = true;
    if (changed_meanwhile_ || NameChangeRefused(page.constData()) ||
        renameat(made_up_folder_.get(), kMadeUpMark, chosen, page.constData()) != 0) {
      // The earlier folder back in its place; tried again when the export ends should this
      // fail, and by the next export of the name should that fail too.
      if (how == NO_EARLIER) {
        MoveToFreeName(chosen, companion, chosen, made_up);
      } else {
        aside_name_ = how == EXCHANGED ? made_up_name_ : retired_name_;
        stepped_back_ = StepBack();
      }
      return false;
    }
    in_place_ = true;
    if (how == EXCHANGED) retired_at_ = made_up_name_;
    if (how == STEPPED_ASIDE) retired_at_ = retired_name_;
    return true;
  }

  // The earlier folder, at `aside_name_`, back at its path. Exchanged, the two folders change
  // places again. Stepped aside, the new folder goes to its made-up name first, gives back
  // what it holds of the earlier one while that still stands beside, and the earlier folder
  // goes back to its path as PutBackAt says: into a folder come there meanwhile, or beside
  // what else came. False when it is not back, or when either folder is not where this export
  // left it.
  bool StepBack() {
    const int chosen = chosen_.get();
    const QByteArray companion = QFile::encodeName(companion_name_);
    const QByteArray aside = QByteArray::fromStdString(aside_name_);
    const QByteArray made_up = QByteArray::fromStdString(made_up_name_);
    if (!StillAt(chosen, aside, companion_.get())) return false;
    if (aside_name_ == made_up_name_) {
      return StillAt(chosen, companion, made_up_folder_.get()) &&
             PutEarlierBack(chosen, companion.constData(), aside.constData(), made_up.constData());
    }
    if (StillAt(chosen, companion, made_up_folder_.get()) &&
        !MoveToFreeName(chosen, companion.constData(), chosen, made_up.constData())) {
      return false;
    }
    if (!StillAt(chosen, made_up, made_up_folder_.get())) return false;
    ReturnCarried(made_up_folder_.get(), companion_.get(), made_up_pictures_.get(), images_.get(),
                  images_name_.constData(), chosen_owner_);
    return PutBackAt(chosen, aside.constData(), chosen, companion.constData(), chosen_owner_);
  }

  void Discard() {
    if (!aside_name_.empty() && !stepped_back_) StepBack();
    for (const FileBeside& file : pending_) DiscardFileBeside(file);
    pending_.clear();
    for (const MadeUp& file : made_up_) DiscardFileBeside(file.file);
    made_up_.clear();
    if (index_ != nullptr) DiscardFileBeside(*index_);
    index_.reset();
    if (exchange_ && made_up_made_ && !in_place_) {
      // Only while it stands where it was made: a step back that failed may have left the
      // earlier folder at its name.
      const int made_up = made_up_folder_.get();
      if (made_up < 0 ||
          StillAt(chosen_.get(), QByteArray::fromStdString(made_up_name_), made_up)) {
        // To the earlier folders as opened: a mount come at a name since covers another one.
        if (made_up >= 0 && companion_.get() >= 0) {
          ReturnCarried(made_up, companion_.get(), made_up_pictures_.get(), images_.get(),
                        images_name_.constData(), chosen_owner_);
        }
        RemoveMadeUpFolder(chosen_.get(), made_up_name_.c_str(), images_name_.constData(),
                           chosen_owner_);
      }
    }
    if (kept_) return;
    // A folder is taken away only while it still stands where the export made it, and only
    // when empty.
    if (made_images_ && StillAt(companion_.get(), images_name_, images_.get())) {
      unlinkat(companion_.get(), images_name_, AT_REMOVEDIR);
    }
    const QByteArray companion = QFile::encodeName(companion_name_);
    if (made_companion_ && StillAt(chosen_.get(), companion, companion_.get())) {
      unlinkat(chosen_.get(), companion.constData(), AT_REMOVEDIR);
    }
  }

  const QByteArray images_name_ = QFile::encodeName(EXPORT_IMAGES_FOLDER);
  const QByteArray chosen_path_;
  const QString page_name_;
  const QString companion_name_;
  const std::string step_;
  Descriptor chosen_, companion_, images_;
  uid_t chosen_owner_ = 0;
  bool made_companion_ = false;
  bool made_images_ = false;
  // Something was put in place: the folders hold it.
  bool kept_ = false;
  std::vector<FileBeside> pending_;
  // The files written straight into the folders with a hidden name (HiddenFileName).
  size_t hidden_written_ = 0;

  // The files of an export whose companion folder is made up beside the earlier one.
  struct MadeUp {
    FileBeside file;
    MadeUpPlace place;
  };
  bool exchange_ = false;
  std::unique_ptr<MountWatch> mounts_;
  // What the earlier companion and picture folders hold beside the export's files, and how it
  // goes with the new ones.
  CarryPlan carried_, carried_pictures_;
  struct timespec companion_changed_ = {}, pictures_changed_ = {};
  std::string made_up_name_, retired_name_;
  Descriptor made_up_folder_, made_up_pictures_;
  bool made_up_made_ = false;
  bool made_up_failed_ = false;
  // The made-up folders cannot be all the earlier ones are: the files go into those.
  bool into_earlier_ = false;
  std::vector<MadeUp> made_up_;
  std::unique_ptr<FileBeside> index_;
  // The made-up folder has taken the companion folder's name, and the index its own.
  bool in_place_ = false;
  // Where the earlier folder stands once the new one is in place; empty when there was none.
  std::string retired_at_;
  // Where the earlier folder stood when it was to be put back, and whether it was.
  std::string aside_name_;
  bool stepped_back_ = false;
  bool changed_meanwhile_ = false;
};

void HtmlGenerator::SetExportStepHookForTesting(std::function<void(ExportStep)> hook) {
  StepHook() = std::move(hook);
}

QString HtmlGenerator::GenerateExportedHtmlHeader(QString title_key) {
  const QString title = GetTranslatedToken(title_key);
  QString header;
  header += QStringLiteral("<!DOCTYPE html>");
  header += QStringLiteral("<html>");
  header += QStringLiteral("<head>");
  header += QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=UTF-8'/>");
  header += QStringLiteral("<title>") + AboutConstants::PRODUCT_TITLE + QStringLiteral(" - ") +
            title + QStringLiteral("</title>");
  header += QStringLiteral("<style>body{font: 1em ") + font_family_ + QStringLiteral(";}</style>");
  header += QStringLiteral("</head>");
  // The heading is the first thing of the body: a head holds no visible elements.
  header += QStringLiteral("<body>");
  header += QStringLiteral("<h1 style='font-family: ") + font_family_ + QStringLiteral(";'>");
  header += AboutConstants::PRODUCT_TITLE + QStringLiteral(" - ") + title + QStringLiteral("</h1>");
  return header;
}

bool HtmlGenerator::UpdateHtmlToExternalImages(QString& html, ExportTarget& target,
                                               QString images_prefix, QSet<QString>* copied) {
  const QSet<QString> named = NamedImages(html);
  for (const QString& image : ExportedImages()) {
    if (AsideStopping()) return false;
    if (!named.contains(image)) continue;
    // Once per export: the pages of all entries share one picture folder.
    if (copied != nullptr && copied->contains(image)) continue;
    QString name = image;
    name.remove(STATUS_ICONS_FOLDER);
    const QImage picture(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A picture the program cannot read or encode leaves every link as it was: the page
    // still works inside the program.
    if (picture.isNull() ||
        !picture.save(&buffer, QFileInfo(name).suffix().toLatin1().constData())) {
      return true;
    }
    if (!target.AddPicture(name, bytes)) return false;
    if (copied != nullptr) copied->insert(image);
  }
  html.replace(STATUS_ICONS_FOLDER, images_prefix);
  return true;
}

bool HtmlGenerator::FileAccessible(QString path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile() && info.isReadable() && info.isWritable();
}

bool HtmlGenerator::SaveEntry(QString body, ExportTarget& target, QString page_name,
                              QString images_prefix, int index, QString back_link,
                              QSet<QString>* copied) {
  if (index < 0) return false;
  QString head = GenerateExportedHtmlHeader(kLogTitleKey);
  head += QStringLiteral("<font face='") + font_family_ + QStringLiteral("'>");
  QString tail;
  const QString back_text = KavriTranslate(TranslationKeys::BACK_TO_RESULTS);
  if (!back_link.isEmpty()) {
    head += QStringLiteral("<a href='") + back_link + QStringLiteral("'>") + back_text +
            QStringLiteral("</a><hr><br>");
    tail += QStringLiteral("<hr><a href='") + back_link + QStringLiteral("'>") + back_text +
            QStringLiteral("</a>");
  }
  tail += QStringLiteral("</font></body></html>");
  // The body's own buffer grows to hold the page: the head moves its text along once, where
  // appending the body to the head would copy all of it into a buffer of its own.
  QString page = std::move(body);
  page.reserve(head.size() + page.size() + tail.size());
  page.prepend(head);
  page += tail;
  if (!Writing(PAGE_JOINED, page) ||
      !UpdateHtmlToExternalImages(page, target, images_prefix, copied)) {
    return false;
  }
  if (!Writing(PAGE_PICTURES, page)) return false;
  UpdateHtmlToFixResultCode(page);
  if (!Writing(PAGE_SPANS, page)) return false;
  QByteArray bytes;
  if (!Encoded(page, &bytes)) return false;
  // Its text goes before the file is written: a long page's two forms need not both be held.
  page.clear();
  return page_name.isEmpty() ? target.AddPage(bytes) : target.AddEntryPage(page_name, bytes);
}

bool HtmlGenerator::SaveSingleEntry(HtmlLogEntry& entry, QString path, int index) {
  return SaveSingleEntry([&entry] { return entry; }, path, index, [](int, int) { return true; });
}

bool HtmlGenerator::SaveSingleEntry(const EntryBuilder& build, QString path, int index,
                                    const AsideProgress& progress) {
  // Checked first, so that a bad call makes no folder.
  if (index < 0) return false;
  QString body = build().html_;
  if (!progress(1, 2)) return false;
  ExportTarget target(PagePath(path));
  return target.Open() &&
         SaveEntry(std::move(body), target, QString(),
                   QStringLiteral("./") + target.companion_name() + QStringLiteral("/") +
                       EXPORT_IMAGES_FOLDER + QStringLiteral("/"),
                   index, QString()) &&
         progress(2, 2) && target.Commit();
}

bool HtmlGenerator::SaveAllEntries(QVector<HtmlLogEntry>& entries, QString path,
                                   const std::function<QString(int)>& html,
                                   const AsideProgress& progress, bool* changed_meanwhile) {
  // A stop leaves nothing: the target takes away every file not put in place.
  const auto go_on = [&](int written) { return !progress || progress(written, entries.size()); };
  if (!go_on(0)) return false;
  const QString page_path = PagePath(path);
  ExportTarget target(page_path);
  if (!target.OpenToExchange()) return false;
  const QString companion_name = target.companion_name();

  QString index = GenerateExportedHtmlHeader(kLogTitleKey);
  index += QStringLiteral("<p>") + QString::number(entries.size()) + QStringLiteral(" ") +
           KavriTranslate(TranslationKeys::RESULTS) + QStringLiteral("</p>") + QStringLiteral("\n");
  index += QStringLiteral("<ol>") + QStringLiteral("\n");
  QSet<QString> copied;
  for (int n = 0; n < entries.size(); ++n) {
    HtmlLogEntry built;
    if (html) {
      built = entries[n];
      built.html_ = html(n);
    }
    HtmlLogEntry& entry = html ? built : entries[n];
    const QString page_name = entry.id_ + QString::number(n) + kHtmlSuffix;
    const QString link = companion_name + QStringLiteral("/") + page_name;
    index += QStringLiteral("<li>");
    index += QStringLiteral("<a href='") + link + QStringLiteral("'>");
    const EntryStatusRow* status = EntryStatusOf(entry.status_);
    index += QStringLiteral("<img src='") + (status != nullptr ? status->small_icon : QString()) +
             QStringLiteral("'>");
    index += QStringLiteral("  ") + HtmlEscaped(entry.title_) + QStringLiteral("  ") + entry.date_;
    index += QStringLiteral("</a><br>");
    index += QStringLiteral("</li>") + QStringLiteral("\n");
    // A page cut short by a stop is never written.
    if (AsideStopping()) return false;
    // A page that fails leaves the earlier export as it was: the pages before it have no
    // names yet. A page built here is handed over; the caller's own entries stay as they are.
    if (!SaveEntry(html ? std::move(built.html_) : entry.html_, target, page_name,
                   QStringLiteral("./images/"), n, QStringLiteral("../") + target.page_name(),
                   &copied)) {
      return false;
    }
    if (!go_on(n + 1)) return false;
  }
  index += QStringLiteral("</ol>") + QStringLiteral("\n");
  index += QStringLiteral("</body></html>") + QStringLiteral("\n");
  if (!UpdateHtmlToExternalImages(
          index, target, QStringLiteral("./") + companion_name + QStringLiteral("/images/"),
          &copied)) {
    return false;
  }
  UpdateHtmlToFixResultCode(index);
  const bool committed = target.AddPage(index.toUtf8()) && target.Commit();
  if (changed_meanwhile != nullptr) *changed_meanwhile = target.changed_meanwhile();
  return committed && ParentExists(Stem(page_path) + kFilesSuffix);
}

void HtmlGenerator::ExportLogEntry(HtmlLogEntry& entry, int index, const QString& default_name,
                                   const QString& ok_title, const QString& ok_text,
                                   const QString& error_title, const QString& error_text) {
  ExportLogEntry([&entry] { return entry; }, index, default_name, ok_title, ok_text, error_title,
                 error_text);
}

void HtmlGenerator::ExportLogEntry(const EntryBuilder& build, int index,
                                   const QString& default_name, const QString& ok_title,
                                   const QString& ok_text, const QString& error_title,
                                   const QString& error_text) {
  QWidget* parent = ReportDialogs::DialogParent();
  const QString html_label = KavriTranslate(TranslationKeys::HTML_FILES);
  const QString pdf_label = KavriTranslate(TranslationKeys::PDF_FILES);
  QString selected_filter;
  const QString name = ReportDialogs::ChooseSaveFile(
      parent, KavriTranslate(TranslationKeys::SAVE_FILE), default_name,
      html_label + QStringLiteral("(*.html)") + QStringLiteral(";;") + pdf_label +
          QStringLiteral("(*.pdf)"),
      &selected_filter);
  if (name.isEmpty()) return;
  bool as_pdf = false;
  if (selected_filter.startsWith(html_label)) {
    as_pdf = false;
  } else if (selected_filter.startsWith(pdf_label)) {
    as_pdf = true;
  } else {
    // No known filter came back: go by the name the user typed.
    as_pdf = name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
  }
  bool ok = false;
  if (as_pdf) {
    ok = SaveEntryAsPdf(build, name) && FileAccessible(name);
  } else {
    ok = RunAside(KavriTranslate(TranslationKeys::SAVING_HTML), PageShown,
                  [&](const AsideProgress& progress) {
                    return SaveSingleEntry(build, name, index, progress);
                  });
  }
  // A cancelled export leaves what was there and says nothing.
  if (!ok && LastAsideCancelled()) return;
  ShowResult(ok, ok_title, ok_text, error_title, error_text);
}

void HtmlGenerator::ExportAllLogEntries(QVector<HtmlLogEntry>& entries, const QString& default_name,
                                        const QString& ok_title, const QString& ok_text,
                                        const QString& error_title, const QString& error_text) {
  ExportAllLogEntries(entries, nullptr, default_name, ok_title, ok_text, error_title, error_text);
}

void HtmlGenerator::ExportAllLogEntries(QVector<HtmlLogEntry>& entries,
                                        const std::function<QString(int)>& html,
                                        const QString& default_name, const QString& ok_title,
                                        const QString& ok_text, const QString& error_title,
                                        const QString& error_text) {
  QVector<qint64> sizes;
  sizes.reserve(entries.size());
  for (const HtmlLogEntry& entry : entries) sizes.append(entry.html_.size());
  ExportAllLogEntries(entries, html, sizes, default_name, ok_title, ok_text, error_title,
                      error_text);
}

void HtmlGenerator::ExportAllLogEntries(QVector<HtmlLogEntry>& entries,
                                        const std::function<QString(int)>& html,
                                        const QVector<qint64>& sizes, const QString& default_name,
                                        const QString& ok_title, const QString& ok_text,
                                        const QString& error_title, const QString& error_text) {
  QWidget* parent = ReportDialogs::DialogParent();
  const QString html_label = KavriTranslate(TranslationKeys::HTML_FILES);
  QString selected_filter;
  const QString name = ReportDialogs::ChooseSaveFile(
      parent, KavriTranslate(TranslationKeys::SAVE_FILE), default_name,
      html_label + QStringLiteral("(*.html)"), &selected_filter);
  if (name.isEmpty()) return;
  if (!ParentExists(name)) {
    ShowResult(false, ok_title, ok_text, error_title, error_text);
    return;
  }
  QVector<qint64> entry_sizes = sizes;
  entry_sizes.resize(entries.size());
  const QVector<qint64> before = WorkBefore(entry_sizes);
  bool ok = false;
  bool changed = false;
  if (selected_filter.startsWith(html_label)) {
    ok = RunAside(
        KavriTranslate(TranslationKeys::SAVING_HTML),
        [&before](const AsideState& state) { return EntriesShown(state, before); },
        [&](const AsideProgress& progress) {
          return SaveAllEntries(entries, name, html, progress, &changed);
        });
    if (!ok && LastAsideCancelled()) return;
    ok = ok && ParentExists(name);
  }
  // A folder that changed under the export is no folder that cannot be written: its own words.
  ShowResult(ok, ok_title, ok_text, error_title,
             !ok && changed ? QString::fromStdString(TranslationKeys::LOG_SAVE_FOLDER_CHANGED)
                            : error_text);
}

void HtmlGenerator::ExportHtml(const QString& html, const QString& default_name,
                               const QString& ok_title, const QString& ok_text,
                               const QString& error_title, const QString& error_text,
                               const QString& title_key) {
  QWidget* parent = ReportDialogs::DialogParent();
  const QString name = ReportDialogs::ChooseSaveFile(
      parent, KavriTranslate(TranslationKeys::SAVE_FILE), default_name,
      KavriTranslate(TranslationKeys::HTML_FILES) + QStringLiteral("(*.html)"), nullptr);
  if (name.isEmpty()) return;
  const bool ok = RunAside(
      KavriTranslate(TranslationKeys::SAVING_HTML), BodyShown,
      [&](const AsideProgress& progress) { return SaveHtml(html, name, title_key, progress); });
  if (!ok && LastAsideCancelled()) return;
  ShowResult(ok, ok_title, ok_text, error_title, error_text);
}

bool HtmlGenerator::SaveHtml(const QString& html, const QString& name, const QString& title_key,
                             const AsideProgress& progress) {
  // Whatever a failed export made is gone before the result shows.
  ExportTarget target(PagePath(name));
  if (!progress(1, 2) || !target.Open()) return false;
  const QString prefix = QStringLiteral("./") + target.companion_name() + QStringLiteral("/") +
                         EXPORT_IMAGES_FOLDER + QStringLiteral("/");
  QString body = html;
  const bool ok = UpdateHtmlToExternalImages(body, target, prefix);
  UpdateHtmlToFixResultCode(body);
  return ok &&
         target.AddPage(
             (GenerateExportedHtmlHeader(title_key) + body + QStringLiteral("</body></html>"))
                 .toUtf8()) &&
         progress(2, 2) && target.Commit();
}
