// KnowledgeFolder: the folder "Base" and every file the program keeps in it.
//
// Files are named as the program spells them, "Base\Words.Dat", relative to
// the working folder. A name is matched to the file on disk without regard to
// letter case, so "Base\Words.dat" and "Base\Words.Dat" reach one file on a
// case-sensitive file system. Failures come back in the program's wording with
// its own spelling of the name: "Cannot open file Base\W2.Dat".
//
// Loads read the whole file, as RTF or plain text; saves write the whole list
// as an RTF document, atomically. A learning step (load, change, save) runs
// under a lock shared by every copy of the program that uses the folder, so
// two copies never lose each other's lines.
//
// The folder takes only regular files of at most 512 MiB, so a FIFO, a
// device or a mistaken huge file fails with its file's message instead of
// hanging or taking all memory, and it saves no file larger than it reads.
// Failures carry the reason after the message.
//
// The folder caches the lines of every file it has loaded or saved, with the
// identity the file had on disk then (FileSystem::Stat), and reads a file
// again only when its identity has changed: a turn still sees each file as it
// is on disk at that moment, but one that nothing changed costs a stat, not a
// read, a decoding and a split. Every save renames a new file into place, so
// a save by another copy of the program always shows; an edit in another
// program changes the file's size or times.
//
// Learning, which holds the files it changes in memory in forms of its own,
// asks the folder to read a file only when it is not as the folder last read
// or saved it for learning (LoadIfChanged), and saves its files together
// (SaveAll): the folder caches their identities without their lines.
//
// What only reads (a load, a look at a path) is const: the cache it fills
// changes nothing a caller sees but the time a load takes. What writes or
// removes a file or takes the lock is not.
//
// One folder object serves one thread. A file read becomes the lines of the
// list it was read for, decoded as it is read (ReadFileLines); a save
// encodes the lines piece by piece on their way to disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "knowledge/line_list.h"
#include "platform/file_bytes.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace sobesednik {

class KnowledgeFolder {
 public:
  // `root` is the working folder that holds "Base" ("" or "." for the
  // process's working directory). `fs` must outlive the folder. `limits`
  // bound both what a load reads and what a save writes, so the folder never
  // writes a file it would refuse to read.
  KnowledgeFolder(FileSystem& fs, std::string root,
                  const ReadLimits& limits = kKnowledgeFileLimits);

  // The system path that the program's name `name` ("Base\X.Dat") reaches:
  // each part matched without regard to letter case against what exists, the
  // exact spelling preferred; parts that exist in no spelling keep the
  // program's. Never fails.
  std::string Resolve(std::string_view name) const;

  // Replaces *list with the entries of the file as it is on disk now. The
  // list shares the lines the folder caches (a change to it copies them
  // first; see DropFromCache). On failure (no such file, not a regular file, larger
  // than 512 MiB, no right to read) returns "Cannot open file <name>" with
  // the reason and leaves *list unchanged.
  Status Load(std::string_view name, LineList* list) const;

  // Writes *list to the file as an RTF document, replacing it atomically, and
  // caches its lines as the file's. On failure (the document would be larger
  // than a load takes, "the file would be larger than 512 MiB"; the file is
  // read-only; the folder is missing or not writable) returns "Cannot create
  // file <name>" with the reason; the file keeps its old content (and will be
  // read again).
  // The new file keeps the old one's mode.
  Status Save(std::string_view name, const LineList& list);

  // Which reading or save of a file by this folder a caller's lines come
  // from; 0 for none.
  using Version = uint64_t;

  // Reads the file `name` into *list unless *version is the folder's last
  // reading or save of it and the file's identity is still what it was then
  // (which costs a stat): then leaves *list alone and sets *read to false.
  // After a read sets *version to this reading and *read to true. The lines
  // are not cached (see Load): the caller holds its own copy. On failure (as
  // Load's) returns "Cannot open file <name>" with the reason, leaves *list
  // unchanged and sets *version to 0.
  Status LoadIfChanged(std::string_view name, Version* version, LineList* list, bool* read) const;

  // One file of SaveAll: the program's name, the document's bytes, and
  // where the version of the file saved goes (may be null).
  struct DocumentToSave {
    std::string_view name;
    ContentSource* source = nullptr;
    Version* version = nullptr;
  };

  // Saves `files` in their order, each replacing its file atomically as Save
  // does, the disk taking one file while the next is written (see
  // FileSystem::ReplaceFiles), and sets each saved file's *version,
  // or 0 when its identity could not be had (it is then read at the next
  // LoadIfChanged). Sets *saved to the number of files saved. On failure
  // returns "Cannot create file <name>" with the reason for the first file
  // that failed: it and every one after it keep their old content (and have
  // version 0), the files before it stay saved.
  Status SaveAll(std::span<const DocumentToSave> files, size_t* saved);

  // Drops the cached lines of the file `name`, so that a list loaded from
  // it holds them alone and changes them without copying them first: for a
  // learning step that is about to change a large file and save it. The next
  // load reads the file again unless a save comes first. Cannot fail.
  void DropFromCache(std::string_view name) const;

  // Whether loaded files are cached between uses (on at construction). With
  // caching off every load reads, decodes and splits its file afresh: for
  // comparison in benchmarks. Turning it off empties the cache.
  void SetCaching(bool on);

  // Holds the folder's cross-process lock for one learning step. While it is
  // held no other copy of the program runs a learning step on this folder.
  class Lock {
   public:
    explicit Lock(std::unique_ptr<FileLock> held) : held_(std::move(held)) {}

   private:
    std::unique_ptr<FileLock> held_;
  };

  // Takes the folder's lock before a learning step on the file `name`,
  // waiting while another copy holds it. On failure (no folder, or the other
  // copy held it past the wait) returns "Cannot open file <name>", since the
  // step's first act would be to load that file, with the reason: "the
  // knowledge folder is busy" when the wait ran out.
  Status LockFor(std::string_view name, std::unique_ptr<Lock>* lock);

  // Removes, under the lock of the knowledge folder "Base", the temporary
  // files that saves killed part-way left there (see IsSaveTemporaryName).
  // Every save in the folder runs under that lock, so none found while it is
  // held can belong to a live save. On failure (the lock cannot be had, the
  // folder cannot be listed, a file cannot be removed) returns the failure
  // with its reason (kBusyReason when the wait for the lock ran out) and
  // removes what it could.
  Status RemoveLeftoverTemporaries();

  // Whether the system path `path` (relative to the process's working
  // folder unless it starts with "/") names a file of the knowledge folder
  // "Base": its folder, matched without regard to letter case as names are,
  // is the knowledge folder itself. False when either folder does not exist.
  bool HoldsPath(const std::string& path) const;

  // The name of the knowledge folder within the working folder.
  static constexpr std::string_view kFolderName = "Base";

  // The reason of every failure whose wait for the folder's lock ran out.
  static constexpr const char* kBusyReason = "the knowledge folder is busy";

  // How long LockFor waits for another copy's learning step.
  static constexpr std::chrono::milliseconds kLockWait{5000};

  FileSystem& fs() const { return fs_; }

  // What a load of a knowledge file takes, and the most a save writes.
  const ReadLimits& limits() const { return limits_; }

  // The reason of a save refused for its size: "the file would be larger
  // than 512 MiB".
  std::string TooLargeToSave() const;

 private:
  // The system path of `name` as Resolve finds it, starting from `start`
  // ("" for the top of the file system).
  std::string ResolveFrom(std::string start, std::string_view name) const;

  // The identity a file had when the folder last read or saved it, the
  // number of that reading or save, and its lines when they are cached.
  struct CachedFile {
    FileIdentity identity;
    Version version = 0;
    bool has_lines = false;
    LineList lines;
  };

  // Reads the file at `path` (the program's `name`) into *list; on failure
  // returns "Cannot open file <name>" with the reason.
  Status ReadLines(std::string_view name, const std::string& path, LineList* list) const;

  // Caches `identity` as the file's at `path`, with `lines` when not null;
  // returns the new version.
  Version Cache(const std::string& path, const FileIdentity& identity, const LineList* lines) const;

  FileSystem& fs_;
  std::string root_;
  ReadLimits limits_;
  // By resolved path.
  mutable std::map<std::string, CachedFile, std::less<>> cache_;
  mutable Version last_version_ = 0;
  bool caching_ = true;
};

}  // namespace sobesednik
