// How much memory the machine can still give this process, for refusing a
// big allocation with a reason before it is made instead of being killed for
// lack of memory halfway through it. Used by the picture decoders and by the
// engine's memory budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/status.h"

namespace vundral {

// The smallest of: MemAvailable of /proc/meminfo (the physical memory when
// that cannot be read); what is left below the memory limits of the
// process's control group and the groups above it (GroupMemoryLeft); what is left of the process's address
// space limit (RLIMIT_AS, ulimit -v) beyond its VmSize and of its data limit
// (RLIMIT_DATA, ulimit -d) beyond its VmData. Thread-safe.
std::uint64_t AvailableMemoryBytes();

// What is left below the memory limits of the process's control group and
// of every group above it up to the hierarchy's root: the smallest limit
// less usage. procSelfCgroup is read as /proc/self/cgroup ("0::<path>" for
// cgroup v2, "<n>:memory:<path>" for v1), cgroupMount as /sys/fs/cgroup
// (v2 there or in "unified", v1 in "memory"); a group folder that is not
// there (a container without a cgroup namespace) counts as the root.
// UINT64_MAX when no group has a limit. Takes a fake tree in tests.
std::uint64_t GroupMemoryLeft(const std::string& procSelfCgroup, const std::string& cgroupMount);

// Tests pretend to have a given amount of memory; nullopt goes back to the
// real figure.
void SetAvailableMemoryForTesting(std::optional<std::uint64_t> bytes);

// Fails with kOutOfMemory for use (and the size it names), the bytes needed
// and those usable, when bytes exceed the usable memory: the available
// memory less a tenth of it, which is left to the rest of the system and of
// the program. The message's "available" figure is the usable one, so that
// a need below it is never refused. Throws
// nothing, so it can be called before a handler for std::bad_alloc is in
// place.
Status CheckAvailableMemory(std::uint64_t bytes, MemoryUse use, std::int64_t width = 0,
                            std::int64_t height = 0, std::int64_t frames = 0);

// "1.5 GiB", "512 KiB", "12 bytes".
std::string FormatByteCount(std::uint64_t bytes);

}  // namespace vundral
