#include "solver/cover.h"

#include <algorithm>
#include <bit>

namespace tovarin::solver {

namespace {

constexpr int kKeyBits = 6;
constexpr int kCap = (1 << kKeyBits) - 1;
constexpr std::size_t kMaxAnswers = 1 << 22;

CoverBound::Mask Bit(int j) { return static_cast<CoverBound::Mask>(1u << j); }

// What one remembered need takes, its share of the buckets aside (libstdc++: a node of
// a pointer, the key and the value, as the allocator rounds it up).
constexpr std::size_t kEntryBytes = 32;

}  // namespace

CoverBound::~CoverBound() {
  if (budget_) budget_->Give(counted_);
}

bool CoverBound::Recount() {
  if (!budget_) return true;
  const std::size_t bytes = (notEnough_.size() + answers_.size()) * kEntryBytes +
                            (notEnough_.bucket_count() + answers_.bucket_count()) * sizeof(void*);
  if (bytes < counted_) {
    budget_->Give(counted_ - bytes);
  } else if (bytes > counted_ && !budget_->Borrow(bytes - counted_)) {
    return false;
  }
  counted_ = bytes;
  return true;
}

void CoverBound::Forget() {
  std::unordered_map<std::uint64_t, int>().swap(notEnough_);
  std::unordered_map<std::uint64_t, int>().swap(answers_);
  Recount();
}

CoverBound::CoverBound(std::vector<Mask> groups, Budget* budget) : budget_(budget) {
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  std::erase(groups, Mask{0});
  for (const Mask g : groups) {
    const bool inside = std::any_of(groups.begin(), groups.end(), [g](Mask h) { return h != g && (g & h) == g; });
    if (!inside) groups_.push_back(g);
  }
  // Larger groups first: the search finds a cover sooner.
  std::stable_sort(groups_.begin(), groups_.end(),
                   [](Mask a, Mask b) { return std::popcount(a) > std::popcount(b); });
  for (const Mask g : groups_) {
    largest_ = std::max(largest_, std::popcount(g));
    for (int j = 1; j <= kCoverObjects; ++j)
      if (g & Bit(j)) holding_[j].push_back(g);
  }
}

std::uint64_t CoverBound::Key(const Need& need) {
  std::uint64_t key = 0;
  for (int j = 1; j <= kCoverObjects; ++j) key = (key << kKeyBits) | static_cast<std::uint64_t>(need[j]);
  return key;
}

int CoverBound::Simple(const Need& need) const {
  int most = 0, sum = 0;
  for (int j = 1; j <= kCoverObjects; ++j) {
    most = std::max(most, need[j]);
    sum += need[j];
  }
  return std::max(most, largest_ > 0 ? (sum + largest_ - 1) / largest_ : sum);
}

bool CoverBound::Within(const Need& need, int shots, long long& work) {
  if (--work < 0) return false;
  int pick = 0;
  for (int j = 1; j <= kCoverObjects; ++j) {
    if (need[j] <= 0) continue;
    // The object with the fewest groups to choose from, the neediest of those.
    if (pick == 0 || holding_[j].size() < holding_[pick].size() ||
        (holding_[j].size() == holding_[pick].size() && need[j] > need[pick]))
      pick = j;
  }
  if (pick == 0) return true;
  if (Simple(need) > shots) return false;
  const std::uint64_t key = Key(need);
  if (const auto it = notEnough_.find(key); it != notEnough_.end() && it->second >= shots) return false;
  // Some shot of every cover takes a hit from `pick`: try each group that holds it.
  for (const Mask g : holding_[pick]) {
    Need rest = need;
    for (int j = 1; j <= kCoverObjects; ++j)
      if ((g & Bit(j)) && rest[j] > 0) --rest[j];
    if (Within(rest, shots - 1, work)) return true;
    if (work < 0) return false;
  }
  int& known = notEnough_[key];
  known = std::max(known, shots);
  if (!Recount()) Forget();
  return false;
}

int CoverBound::Fewest(const Need& need, long long work) {
  Need capped{};
  int sum = 0;
  for (int j = 1; j <= kCoverObjects; ++j) {
    // Fewer hits to take never ask for more shots, so capping keeps the bound sound.
    capped[j] = std::clamp(need[j], 0, kCap);
    if (capped[j] > 0 && holding_[j].empty()) return kNone;
    sum += capped[j];
  }
  const std::uint64_t key = Key(capped);
  if (const auto it = answers_.find(key); it != answers_.end()) return it->second;
  // Worked out afresh for each need, so whether `work` suffices depends on the need
  // alone, never on what was asked before: the search stays the same from run to run.
  notEnough_.clear();
  int answer = sum;
  for (int shots = Simple(capped); shots <= sum; ++shots) {
    if (Within(capped, shots, work)) {
      answer = shots;
      break;
    }
    if (work < 0) {
      answer = -1;
      break;
    }
  }
  if (answers_.size() >= kMaxAnswers) answers_.clear();
  answers_.emplace(key, answer);
  if (!Recount()) Forget();
  return answer;
}

}  // namespace tovarin::solver
