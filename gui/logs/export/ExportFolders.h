#pragma once
// The companion folder of an export of all entries is made up whole beside the earlier one and
// then changes places with it in one step, so that a failed, stopped or killed export leaves
// the earlier export or the whole new one. These are the folder moves that takes, and the
// putting right of what a process killed in the middle of them leaves.
#include <functional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ExportFiles.h"
#include "core/KavriGuiExport.h"

namespace export_files {

// The names beside the companion folder `companion`: where the new folder is made up (and
// where the earlier one stands once they have changed places), and where the earlier one goes
// on a file system that cannot exchange two names.
std::string MadeUpFolderName(const std::string& companion);
std::string RetiredFolderName(const std::string& companion);
// The file that marks a folder as still being made up; it becomes the index, which takes its
// own name once the folders have changed places.
extern const char kMadeUpMark[];

// The real folder `name` in `parent`, opened without following a link, when its owner is one
// the export may trust: its own user, root or `chosen_owner` (the chosen folder's, who can
// change all of it anyway). Nothing at the name leaves `folder` closed and is no failure.
bool OpenEarlierFolder(int parent, const char* name, uid_t chosen_owner, Descriptor& folder);
// The same for a folder the export takes things out of or away from: false, with `folder`
// closed, when it is not on the mount of `parent` (something is mounted at it), so that no
// removal or move ever reaches into another file system.
bool OpenInside(int parent, const char* name, uid_t chosen_owner, Descriptor& folder);

// Gives the new folder `made` the mode (set-gid and sticky bits among it), owner, group and
// extended attributes (access lists among them) of the folder `earlier`, and takes away those
// it got that `earlier` lacks; false when the process cannot give it all of them.
bool GiveFolderTraits(int earlier, int made);

// Whether something is mounted at the entry `name` of the open folder `folder`.
bool MountedAt(int folder, const char* name);

// Tells whether anything was mounted or unmounted in the process's mount namespace since it
// was made or last asked, so that every entry of a folder need be looked at again only then.
// Where the mount table cannot be watched, it always says so.
class MountWatch {
 public:
  MountWatch();
  bool Changed();

 private:
  Descriptor table_;
};

// What of an earlier companion folder (or of its picture folder) goes with the new one made up
// beside it: the entries to link into the new folder (and the file each link was made to), the
// folders to move there, every name the earlier folder had when it was planned with what stood
// at it (its inode and kind), and the names the new folder has of its own (the export's files).
struct CarryPlan {
  struct Linked {
    dev_t dev;
    ino_t ino;
  };
  struct Seen {
    ino_t ino;
    mode_t kind;
  };
  std::vector<std::string> links, folders;
  std::vector<Linked> linked;
  std::unordered_map<std::string, Seen> seen;
  std::unordered_set<std::string> own;
};
// Every entry of the earlier folder `from` but those the new export writes (`own`) and the
// folder `inner`, which each export has of its own. False when one cannot go with the new
// folder by a link or a move: something is mounted at it, or it is a folder the process may
// not move.
bool PlanCarry(int from, const std::unordered_set<std::string>& own, const char* inner,
               CarryPlan* plan);
// Links the plan's entries of `from` into `into`, noting the file each link is to; false at
// the first that cannot be. Both names stand until the earlier folder goes.
bool LinkCarried(int from, int into, CarryPlan* plan);
// Moves the plan's folders from `from` into `into`; false at the first that cannot be moved,
// which stays with those not yet moved, with `*changed` set when it was mounted meanwhile.
bool MoveCarried(int from, int into, const CarryPlan& plan, bool* changed);
// Whether all the earlier folder `from` holds can still go with the new folder: nothing has
// come since the plan that is mounted or a folder the process may not move, nor anything at
// a name the new folder holds already but a file in place of one of the export's. An entry
// whose inode or kind changed since counts as come. With `all` false (nothing was mounted
// anywhere meanwhile) only the entries come since are looked at.
bool StillCarriable(int from, const CarryPlan& plan, bool all);
// Once the new folder `into` has taken the place of the earlier `from`: a carried file the
// user replaced in `from` after it was linked (as an editor saves) takes the place of its
// link, and one removed there goes from `into` too, unless the link was changed meanwhile.
void RefreshCarried(int from, int into, const CarryPlan& plan);
// Puts the entry `name` of the open folder `from` back at `to_name` in the open folder `to`:
// the one step by which all an export moved goes back, whether it undoes its exchange or the
// next export tidies what a killed one left.
// - Nothing at `to_name`: the entry takes the name.
// - A folder where a real folder of a trusted owner (`chosen_owner` among them) stands, on
//   the same mount: what it holds joins that folder, each entry by this same step; what of it
//   stays (a mount, what could not move), and a folder deeper than joins go, goes whole
//   beside the one there.
// - An entry other than a folder where one of its own kind stands: that one is the newer and
//   stays; the entry goes.
// - Anything else: what stands there stays as it is, and the entry goes beside it at the
//   first numbered name that nothing stands at: "mine (2)", "deep (2).txt".
// True when nothing of it stays at `name`; `depth` is how deep in a join the step is.
bool PutBackAt(int from, const char* name, int to, const char* to_name, uid_t chosen_owner,
               int depth = 0);
// Moves back into the earlier folder `to` what a made-up folder `made_up` that has not taken
// its place holds of it, by PutBackAt: every folder but `inner`, and the same in the two
// folders `inner`. Files need not go back: they were linked.
void ReturnCarried(int made_up, int to, const char* inner, uid_t chosen_owner);
// The same, of the open made-up folder and its open picture folder `made_up_inner` (-1: none)
// into the open earlier folder and its open picture folder `to_inner` (-1: none).
void ReturnCarried(int made_up, int to, int made_up_inner, int to_inner, const char* inner,
                   uid_t chosen_owner);

// The name beside the names of an export of `page` through which a file written without a
// name takes the place of an earlier file, in whichever of the export's folders it goes.
std::string StepName(const std::string& page);
// Takes away a file at `name` in `folder` that a killed export left there: a regular file of
// the process's own user, on the folder's file system.
void RemoveLeftFile(int folder, const char* name);
// The hidden name of the `n`-th file an export of the step name `step` writes with a hidden
// name straight into its folders: the same on every run, so that the next export finds it.
std::string HiddenFileName(const std::string& step, size_t n);
// Takes away, as RemoveLeftFile does, what a killed export of the step name `step` left in the
// open folders `folders`: the step, and the files named by HiddenFileName.
void RemoveLeftFiles(const std::vector<int>& folders, const std::string& step);

// Takes away the made-up folder `name` in `parent`: its files and those of its folder
// `inner`, its mark last, then both folders; anything else in it is left, and the folder with
// it.
bool RemoveMadeUpFolder(int parent, const char* name, const char* inner, uid_t chosen_owner);

// Puts right what an export of `page` and its companion folder `companion` in the open folder
// `chosen` left when its process ended while the folders changed places, or when it could not
// put the earlier folder back: a new folder in place whose index has not taken its name gets
// it, unless the earlier folder beside holds what cannot go into it (a mount, a folder that may
// not move, a folder of a name the new one has too), which then comes back to its path; a
// folder still being made up gives back what it holds of the earlier one and goes, and an
// earlier folder left beside goes back to the companion folder's path by PutBackAt.
void TidyLeftovers(int chosen, const std::string& companion, const std::string& page,
                   const char* inner, uid_t chosen_owner);
// The earlier companion folder, at `aside` in `chosen` (where the exchange or the step aside
// put it), back at `companion`, and the new folder standing there at `made_up`.
bool PutEarlierBack(int chosen, const char* companion, const char* aside, const char* made_up);

enum class Exchange { DONE, UNSUPPORTED, FAILED };
// The names `a` and `b` in `parent` exchanged in one step.
Exchange ExchangeNames(int parent, const char* a, const char* b);
// Whether two names are exchanged where the file system can (true) or never, as where it
// cannot.
KAVRI_GUI_EXPORT void SetFolderExchangeForTesting(bool allowed);

// Called when an export's new companion folder is whole beside the earlier one, just before
// the two change places; one process-wide hook, an empty function removes it.
KAVRI_GUI_EXPORT void SetFolderMadeUpHookForTesting(std::function<void()> hook);
void FolderMadeUp();

}  // namespace export_files
