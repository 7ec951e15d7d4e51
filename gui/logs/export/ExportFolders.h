#pragma once
// The companion folder of an export of all entries is made up whole beside the earlier one and
// then changes places with it in one step, so that a failed, stopped or killed export leaves
// the earlier export or the whole new one. These are the folder moves that takes, and the
// putting right of what a process killed in the middle of them leaves.
#include <functional>
#include <string>
#include <sys/types.h>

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

// Links into `into` every entry of `from` that `into` has no entry of, but folders, and does
// the same one level down for the folder `inner` of both: what an earlier export's folder
// holds beside the files the new one writes goes with the new one. What cannot be linked is
// moved by RetireFolder once the folders have changed places.
void CarryOver(int from, int into, const char* inner);

// Moves into `into` what the folder `name` in `parent` holds that `into` has no entry of,
// takes away the rest (the files `into` holds a file of the same name of), and then the
// folder itself. False when the folder, or anything in it, stays.
bool RetireFolder(int parent, const char* name, int into, uid_t chosen_owner);
// Takes away the made-up folder `name` in `parent`: its files and those of its folder
// `inner`, then both folders; anything else in it is left, and the folder with it.
bool RemoveMadeUpFolder(int parent, const char* name, const char* inner, uid_t chosen_owner);

// Puts right what an export of `page` and its companion folder `companion` in the open folder
// `chosen` left when its process ended while the folders changed places: a new folder in place
// whose index has not taken its name gets it; an earlier folder moved away with nothing in its
// place comes back; a folder still being made up goes, and an earlier folder left beside goes
// into the one in place as RetireFolder does.
void TidyLeftovers(int chosen, const std::string& companion, const std::string& page,
                   const char* inner, uid_t chosen_owner);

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
