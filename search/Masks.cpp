#include "search/Masks.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

[[noreturn]] void ThrowInvalid(std::string_view mask, std::size_t position) {
  throw EMaskException("'" + std::string(mask) + "' is an invalid mask at (" +
                       std::to_string(position) + ")");
}

// Reads the set that starts after the "[" at `open`. Returns the index of its closing "]".
std::size_t ReadCharSet(std::string_view mask, std::size_t open, platform::LeadByteTest is_lead,
                        MaskStep& step) {
  const std::size_t n = mask.size();
  std::size_t i = open + 1;
  step.Kind = skCharSet;
  if (i < n && mask[i] == '!') {
    step.Negated = true;
    ++i;
  }
  int last = -1;  // the last single member, the start of a range
  for (;;) {
    if (i >= n) ThrowInvalid(mask, n + 1);
    const unsigned char c = static_cast<unsigned char>(mask[i]);
    if (c == ']') break;
    if (is_lead(c)) {
      i += 2;  // a double-byte character adds nothing to a set
      continue;
    }
    if (c == '-') {
      if (last < 0) ThrowInvalid(mask, i + 1);
      if (i + 1 >= n) ThrowInvalid(mask, n + 1);
      const int high = Upper(static_cast<unsigned char>(mask[i + 1]));
      for (int m = last; m <= high; ++m) step.CharSet.set(static_cast<std::size_t>(m));
      i += 2;
      continue;
    }
    last = Upper(c);
    step.CharSet.set(static_cast<std::size_t>(last));
    ++i;
  }
  if (step.CharSet.none()) ThrowInvalid(mask, i + 1);
  return i;
}

MaskStep Step(TMaskStepKind kind) {
  MaskStep step;
  step.Kind = kind;
  return step;
}

MaskStep LiteralStep(unsigned char c) {
  MaskStep step;
  step.Literal = c;
  return step;
}

}  // namespace

TMask::TMask(std::string_view mask, platform::LeadByteTest is_lead_byte)
    : is_lead_byte_(is_lead_byte ? is_lead_byte : platform::IsLeadByte) {
  const std::size_t n = mask.size();
  bool star = false;
  int starred = 0;
  // `position` is the 1-based place of the character that produced the step.
  auto append = [&](MaskStep step, std::size_t position) {
    step.AfterStar = star;
    star_ordinal_.push_back(static_cast<std::uint8_t>(starred));
    if (star && ++starred > MaxStarredSteps) ThrowInvalid(mask, position);
    star = false;
    steps_.push_back(step);
  };

  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(mask[i]);
    if (c == '*') {
      star = true;
      ++i;
    } else if (c == '?') {
      // After a "*" a "?" adds nothing: the star already covers it.
      if (!star) append(Step(skAnyChar), i + 1);
      ++i;
    } else if (c == '[') {
      MaskStep step;
      const std::size_t close = ReadCharSet(mask, i, is_lead_byte_, step);
      append(step, close + 1);
      i = close + 1;
    } else if (is_lead_byte_(c)) {
      MaskStep step = Step(skDoubleByte);
      step.LeadByte = c;
      step.TrailByte = i + 1 < n ? static_cast<unsigned char>(mask[i + 1]) : 0;
      append(step, i + 2);
      i += 2;
    } else {
      append(LiteralStep(Upper(c)), i + 1);
      ++i;
    }
  }
  append(LiteralStep(0), n + 1);  // the terminator
  starred_steps_ = starred;

  star_then_literals_ = steps_.front().AfterStar && starred == 1 &&
                        std::all_of(steps_.begin(), steps_.end(),
                                    [](const MaskStep& step) { return step.Kind == skLiteral; });
  if (star_then_literals_)
    for (std::size_t k = 0; k + 1 < steps_.size(); ++k)
      literal_tail_ += static_cast<char>(steps_[k].Literal);
}

bool TMask::Holds(std::size_t step, std::string_view name, std::size_t pos) const {
  const MaskStep& s = steps_[step];
  const std::size_t n = name.size();
  switch (s.Kind) {
    case skLiteral:
      if (step + 1 == steps_.size()) return pos == n;  // the terminator
      return pos < n && Upper(static_cast<unsigned char>(name[pos])) == s.Literal;
    case skAnyChar:
      return pos < n;
    case skCharSet:
      return pos < n && s.CharSet.test(Upper(static_cast<unsigned char>(name[pos]))) != s.Negated;
    case skDoubleByte:
      return pos + 1 < n && static_cast<unsigned char>(name[pos]) == s.LeadByte &&
             static_cast<unsigned char>(name[pos + 1]) == s.TrailByte;
  }
  return false;
}

bool TMask::IsMatch(std::string_view name) const {
  if (star_then_literals_) {
    if (name.size() < literal_tail_.size()) return false;
    const std::string_view tail = name.substr(name.size() - literal_tail_.size());
    for (std::size_t k = 0; k < tail.size(); ++k)
      if (Upper(static_cast<unsigned char>(tail[k])) !=
          static_cast<unsigned char>(literal_tail_[k]))
        return false;
    return true;
  }
  struct Retry {
    std::size_t Pos;
    std::size_t Step;
  };
  // Pending retries rise strictly in step index from bottom to top and a try pushes at most once
  // per starred step, so there are never more than MaxStarredSteps of them.
  std::array<Retry, MaxStarredSteps> retries;
  std::size_t pending = 0;
  const std::size_t n = name.size();

  // A retry only starts a new try, so the answer from a starred step at a given place never
  // changes. By the time the walk reaches such a place a second time, everything tried from
  // there the first time has failed, so it is not tried again. This keeps masks with many
  // stars from taking exponential time. One bit per starred step and place.
  std::array<std::uint32_t, 256> seen_small;
  std::vector<std::uint32_t> seen_large;
  std::uint32_t* seen = nullptr;
  if (starred_steps_ >= 2) {
    if (n < seen_small.size()) {
      seen = seen_small.data();
      std::fill_n(seen, n + 1, 0u);
    } else {
      seen_large.assign(n + 1, 0u);
      seen = seen_large.data();
    }
  }

  const std::size_t last = steps_.size() - 1;
  std::size_t pos = 0;
  std::size_t step = 0;
  for (;;) {
    bool matched = false;
    for (;; ++step) {
      const MaskStep& s = steps_[step];
      if (s.AfterStar) {
        if (seen) {
          const std::uint32_t bit = 1u << star_ordinal_[step];
          if (seen[pos] & bit) break;
          seen[pos] |= bit;
        }
        // Move to the next place where this step holds (or to the end of the name), and
        // remember to look for a later one should the rest fail.
        while (pos < n && !Holds(step, name, pos)) {
          if (s.Kind == skDoubleByte && is_lead_byte_(static_cast<unsigned char>(name[pos])) &&
              pos + 1 < n) {
            pos += 2;
          } else {
            ++pos;
          }
        }
        if (pos < n) {
          assert(pending < retries.size());
          retries[pending++] = {pos + 1, step};
        }
      }
      if (!Holds(step, name, pos)) break;
      if (step == last) {
        matched = true;
        break;
      }
      pos += s.Kind == skDoubleByte ? 2 : 1;
    }
    if (matched) return true;
    if (pending == 0) return false;
    --pending;
    pos = retries[pending].Pos;
    step = retries[pending].Step;
  }
}

bool MatchesAnyMask(const std::vector<std::string>& masks, std::string_view name,
                    platform::LeadByteTest is_lead_byte) {
  for (const std::string& mask : masks) {
    if (TMask(mask, is_lead_byte).IsMatch(name)) return true;
  }
  return false;
}

TMaskList::TMaskList(const std::vector<std::string>& masks, platform::LeadByteTest is_lead_byte) {
  entries_.reserve(masks.size());
  for (const std::string& mask : masks) {
    Entry entry;
    try {
      entry.Mask.emplace(mask, is_lead_byte);
    } catch (const EMaskException& e) {
      entry.Error = e.what();
    }
    entries_.push_back(std::move(entry));
  }
}

bool TMaskList::MatchesAny(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (!entry.Mask) throw EMaskException(entry.Error);
    if (entry.Mask->IsMatch(name)) return true;
  }
  return false;
}
