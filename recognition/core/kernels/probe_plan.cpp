// The probe planner: plain loops at the target's baseline.
#include "recognition/core/kernels/probe_plan.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

#include "recognition/core/byte_range.hpp"

namespace tamblin::kernels {

namespace {

// `count` needle positions spread over all n, in steps of about 0.618 n that share no factor with n,
// so that every phase (colour channel, fourth byte) is met; all of them when n <= count.
template <std::size_t N>
std::size_t spreadPositions(std::size_t n, std::size_t count, std::array<std::size_t, N>& out) {
  count = std::min({count, n, N});
  std::size_t stride = 1;
  if (n > 2) {
    stride = std::max<std::size_t>(1, n * 618 / 1000);
    while (std::gcd(stride, n) != 1) ++stride;
  }
  for (std::size_t i = 0, k = 0; i < count; ++i, k = (k + stride) % n) out[i] = k;
  return count;
}

}  // namespace

ProbePlan planProbes(const ByteSearchJob& job, PassMaskFunction passMask) {
  ProbePlan plan;
  const std::size_t n = job.needleLength;
  if (n == 0) return plan;
  auto isProbe = [&](std::size_t k) {
    for (int j = 0; j < plan.count; ++j) {
      if (plan.offset[j] == k) return true;
    }
    return false;
  };
  // A needle this short is decided by its probes alone: no comparison afterwards.
  if (n <= ProbePlan::kMaxFirstLevel) {
    for (std::size_t k = 0; k < n; ++k) plan.offset[plan.count++] = k;
    plan.firstLevel = plan.count;
    return plan;
  }

  // How often each byte value occurs, from short runs spread evenly over the haystack (all of it
  // when small), so that a clustered colour (one window on a flat desktop) is seen in proportion.
  std::array<std::uint32_t, 256> histogram{};
  const std::size_t begin = std::min(job.from, job.hayLength);
  const std::size_t region = job.hayLength - begin;
  constexpr std::size_t kRuns = 32, kRunLength = 64;
  if (region <= kRuns * kRunLength * 2) {
    for (std::size_t i = begin; i < job.hayLength; ++i) ++histogram[job.hay[i]];
  } else {
    const std::size_t step = (region - kRunLength) / (kRuns - 1);
    for (std::size_t run = 0; run < kRuns; ++run) {
      const std::uint8_t* at = job.hay + begin + run * step;
      for (std::size_t i = 0; i < kRunLength; ++i) ++histogram[at[i]];
    }
  }
  std::array<std::uint32_t, 257> below{};  // below[v]: sampled bytes under v
  for (int v = 0; v < 256; ++v) below[v + 1] = below[v] + histogram[v];
  auto frequency = [&](std::size_t k) {
    return below[static_cast<std::size_t>(job.low[k]) + job.span[k] + 1] - below[job.low[k]];
  };

  // The positions worth a look: the rarest by that count, and some spread over the needle.
  constexpr int kRarest = 24, kSpread = 24, kChoices = kRarest + kSpread;
  std::array<std::size_t, kChoices> choice{};
  std::array<std::uint32_t, kChoices> choiceFrequency{};
  int choices = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t count = frequency(k);
    if (choices == kRarest && count >= choiceFrequency[kRarest - 1]) continue;
    int at = choices < kRarest ? choices++ : kRarest - 1;
    while (at > 0 && choiceFrequency[at - 1] > count) {
      choice[at] = choice[at - 1];
      choiceFrequency[at] = choiceFrequency[at - 1];
      --at;
    }
    choice[at] = k;
    choiceFrequency[at] = count;
  }
  std::array<std::size_t, kSpread> spread{};
  const std::size_t spreadCount = spreadPositions(n, kSpread, spread);
  for (std::size_t i = 0; i < spreadCount; ++i) {
    const std::size_t k = spread[i];
    if (std::find(choice.begin(), choice.begin() + choices, k) == choice.begin() + choices) {
      choice[choices] = k;
      choiceFrequency[choices] = frequency(k);
      ++choices;
    }
  }

  // Which choices pass at sampled candidates: runs of 64 candidates spread over the search. Probes
  // are then picked one by one, each the one that leaves the fewest sampled candidates alive.
  const std::size_t last = n <= job.hayLength ? job.hayLength - n : 0;
  const std::size_t span = n <= job.hayLength && job.from <= last ? last - job.from + 1 : 0;
  const std::size_t runs = std::min<std::size_t>(kRuns, span / kRunLength);
  std::array<std::array<std::uint64_t, kRuns>, kChoices> passes{};
  for (int c = 0; c < choices; ++c) {
    const std::size_t k = choice[c];
    for (std::size_t r = 0; r < runs; ++r) {
      const std::size_t start = job.from + (runs > 1 ? r * ((span - kRunLength) / (runs - 1)) : 0);
      passes[c][r] = passMask(job.hay + start + k, job.low[k], job.span[k]);
    }
  }
  std::array<std::uint64_t, kRuns> alive;
  alive.fill(~std::uint64_t{0});
  auto aliveWith = [&](int c) {
    int count = 0;
    for (std::size_t r = 0; r < runs; ++r) count += std::popcount(alive[r] & passes[c][r]);
    return count;
  };
  auto aliveNow = [&] {
    int count = 0;
    for (std::size_t r = 0; r < runs; ++r) count += std::popcount(alive[r]);
    return count;
  };
  std::array<bool, kChoices> taken{};
  auto pickBest = [&] {
    int best = -1, bestAlive = 0;
    for (int c = 0; c < choices; ++c) {
      if (taken[c]) continue;
      const int left = aliveWith(c);
      if (best < 0 || left < bestAlive || (left == bestAlive && choiceFrequency[c] < choiceFrequency[best])) {
        best = c;
        bestAlive = left;
      }
    }
    if (best >= 0) {
      taken[best] = true;
      plan.offset[plan.count++] = choice[best];
      for (std::size_t r = 0; r < runs; ++r) alive[r] &= passes[best][r];
    }
    return best >= 0;
  };
  // The first level stops once no sampled candidate is left; the second level takes on the
  // candidates that survive it, and four more probes beyond the sample's resolution.
  while (plan.count < ProbePlan::kMaxFirstLevel && (plan.count < 2 || aliveNow() > 0) && pickBest()) {
  }
  plan.firstLevel = plan.count;
  while (plan.count < ProbePlan::kMaxProbes && aliveNow() > 0 && pickBest()) {
  }
  for (int extra = 0; extra < 4 && plan.count < ProbePlan::kMaxProbes && pickBest(); ++extra) {
  }
  if (n <= static_cast<std::size_t>(ProbePlan::kMaxProbes)) {
    // Every position of a short needle can be a probe, which then decides alone.
    for (std::size_t k = 0; k < n; ++k) {
      if (!isProbe(k)) plan.offset[plan.count++] = k;
    }
  }
  return plan;
}

void setEndProbes(ProbePlan& plan, std::size_t needleLength) {
  plan.count = plan.firstLevel = needleLength <= 1 ? 1 : 2;
  plan.offset[0] = 0;
  plan.offset[1] = needleLength - 1;
}

void relearnProbes(ByteSearchJob& job, bool crowdedFirstLevel) {
  constexpr std::size_t kLooked = 512;  // needle positions weighed
  ProbePlan& plan = job.probes;
  const std::size_t* kept = job.learning.kept;
  const int keptCount = static_cast<int>(std::min(job.learning.noted, ByteSearchLearning::kKept));
  std::array<std::size_t, kLooked> looked;
  const std::size_t count = spreadPositions(job.needleLength, kLooked, looked);
  std::array<std::uint64_t, kLooked> rejected{};  // bit c: kept candidate c fails at that position
  // Without branches: a kept candidate fails about half the positions, unpredictably.
  for (int c = 0; c < keptCount; ++c) {
    const std::uint8_t* at = job.hay + kept[c];
    if (count == job.needleLength) {
      for (std::size_t k = 0; k < count; ++k) {
        const bool fails = !inRange(at[k], job.low[k], job.span[k]);
        rejected[k] |= static_cast<std::uint64_t>(fails) << c;
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = looked[i];
        rejected[i] |= static_cast<std::uint64_t>(!inRange(at[k], job.low[k], job.span[k])) << c;
      }
    }
  }
  auto isFirstLevel = [&](std::size_t k) {
    for (int j = 0; j < plan.firstLevel; ++j) {
      if (plan.offset[j] == k) return true;
    }
    return false;
  };
  // Each kept candidate is to be rejected twice, where the slots allow: look-alike areas fail in
  // many different places, and probes that each catch one sample would let the next ones through.
  const std::uint64_t all = keptCount == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << keptCount) - 1;
  std::uint64_t rejectedOnce = 0, rejectedTwice = 0;
  std::array<bool, kLooked> taken{};
  plan.count = plan.firstLevel;
  while (plan.count < ProbePlan::kMaxProbes && rejectedTwice != all) {
    std::size_t best = 0;
    int bestScore = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (taken[i]) continue;
      // Candidates not yet rejected count double.
      const int score = 2 * std::popcount(rejected[i] & ~rejectedOnce) + std::popcount(rejected[i] & rejectedOnce & ~rejectedTwice);
      if (score > bestScore && !isFirstLevel(looked[i])) {
        best = i;
        bestScore = score;
      }
    }
    if (bestScore == 0) break;
    taken[best] = true;
    plan.offset[plan.count++] = looked[best];
    rejectedTwice |= rejectedOnce & rejected[best];
    rejectedOnce |= rejected[best];
    if (crowdedFirstLevel && plan.count == plan.firstLevel + 1 && plan.firstLevel < ProbePlan::kMaxFirstLevel) {
      ++plan.firstLevel;
    }
  }
}

}  // namespace tamblin::kernels
