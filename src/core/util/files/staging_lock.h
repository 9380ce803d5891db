// Locks that tell the staging entries of a live run from those a dead run left behind.
//
// A run writes, in every folder where it stages something, one lock file
// ".chromaset-staging-<tag>.lock" and holds an exclusive flock on it for as long as it lives;
// its staging entries there carry the same tag. The kernel drops the lock when the process
// dies, however it dies, so an entry whose lock file is missing or can be locked belongs to
// no live run. The lock file exists before the first entry and goes after the last one.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace chromaset {

class StagingLock {
  public:
    // Creates and locks the lock file of `runTag` in `folder`.
    static StagingLock acquire(const std::string& folder, const std::string& runTag,
                               std::error_code& error);
    StagingLock() = default;
    StagingLock(StagingLock&& other) noexcept;
    StagingLock& operator=(StagingLock&& other) noexcept;
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;
    // Removes the lock file, then releases the lock.
    ~StagingLock();
    void release();

  private:
    int fd_ = -1;
    std::string path_;
};

// The name of the lock file of a run tag.
std::string stagingLockName(const std::string& runTag);
// True when no live run holds the lock of `runTag` in `folder`.
bool stagingOwnerGone(const std::string& folder, const std::string& runTag);
// Removes a lock file (or a half-made one) that no live run holds; true when it went.
bool removeUnheldLock(const std::string& lockPath);
// True when no process with this id exists, for staging entries that carry a bare process id.
bool processGone(long processId);
// An identity of the file system that holds `path`, to flush each one once; 0 when unknown.
uint64_t fileSystemIdOf(const std::string& path);
// A tag that no other run, living or dead, uses: the process id and a random part.
std::string newRunTag();

}  // namespace chromaset
