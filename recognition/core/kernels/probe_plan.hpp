#pragma once
// Choosing the probes of a byte search (see ProbePlan in kernel_table.hpp): before the scan from a
// sample of the haystack, and during it from candidates that the first level let through. Plain
// code at the target's baseline, called by the searches and by the kernels of every instruction set.
#include <cstddef>
#include <cstdint>

#include "recognition/core/kernels/kernel_table.hpp"

namespace tamblin::kernels {

using PassMaskFunction = std::uint64_t (*)(const std::uint8_t* at, std::uint8_t low, std::uint8_t span);

// The probes of job's search from job.from on, chosen on samples of the haystack there: how often
// each needle byte's range occurs, and which positions pass together at sampled candidates (bytes of
// one colour channel, or the fourth bytes of pixels, pass or fail together). job.probes is ignored.
ProbePlan planProbes(const ByteSearchJob& job, PassMaskFunction passMask);

// The probes that decide a search of the first `count` candidates alone: the needle's first and
// last bytes (for findBytesNear, before anything is planned).
void setEndProbes(ProbePlan& plan, std::size_t needleLength);

// Chooses job.probes' second level anew from the candidates kept in job.learning, which all passed
// its first level: one by one the needle position that rejects most of those still standing, until
// none is. With crowdedFirstLevel the best of them joins the first level while it has room.
void relearnProbes(ByteSearchJob& job, bool crowdedFirstLevel);

}  // namespace tamblin::kernels
