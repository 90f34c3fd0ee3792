#pragma once
// File-name masks: "*" stands for any run of characters, "?" for one character, "[...]" for one
// character of a set ("[a-c]", "[!0-9]"); every other character stands for itself. There is no
// escape character. Matching ignores the case of 'a'..'z' only: every other byte, accented
// letters included, compares exactly.
//
// A mask is compiled once into steps and then matched against bare names (no folder part):
//
//   TMask mask("*.mp3");        // throws EMaskException when the mask is invalid
//   mask.IsMatch("Song.MP3");   // true
//
// In a double-byte code page a lead byte and the byte after it form one character; the lead-byte
// test is a parameter, the program's own code page (Windows-1252) has none.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LeadBytes.h"

// An invalid mask. The message names the whole mask and the 1-based position of the character at
// which the error was found (the mask's length plus 1 for its end):
// "'[abc' is an invalid mask at (5)".
class EMaskException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TMaskStepKind : std::uint8_t { skLiteral, skAnyChar, skCharSet, skDoubleByte };

// One step of a compiled mask.
struct MaskStep {
  bool AfterStar = false;  // a "*" stood between the previous step and this one
  TMaskStepKind Kind = skLiteral;
  unsigned char Literal = 0;    // skLiteral: the upper-cased character; 0 in the closing step
  bool Negated = false;         // skCharSet: the set began with "!"
  unsigned char LeadByte = 0;   // skDoubleByte
  unsigned char TrailByte = 0;  // skDoubleByte
  std::bitset<256> CharSet;     // skCharSet: the upper-cased members
};

class TMask {
 public:
  // The most steps that may follow a "*". It bounds the matcher's stack of retries.
  static constexpr int MaxStarredSteps = 30;

  // Compiles `mask`; throws EMaskException when it is invalid.
  explicit TMask(std::string_view mask, platform::LeadByteTest is_lead_byte = platform::IsLeadByte);

  // Whether the whole of `name` matches. Never reads past the end of `name`.
  bool IsMatch(std::string_view name) const;

  // The compiled steps; the last one is the terminator (skLiteral, character 0), which matches
  // only at the end of a name.
  const std::vector<MaskStep>& Steps() const { return steps_; }

 private:
  bool Holds(std::size_t step, std::string_view name, std::size_t pos) const;

  std::vector<MaskStep> steps_;
  std::vector<std::uint8_t> star_ordinal_;  // per step: how many starred steps precede it
  int starred_steps_ = 0;
  // A mask of one leading "*" and plain characters ("*.mp3") matches exactly the names that end
  // in those characters: their upper-cased run, kept here, is compared to the name's end.
  bool star_then_literals_ = false;
  std::string literal_tail_;
  platform::LeadByteTest is_lead_byte_;
};

// Whether `name` matches an entry of `masks`. The entries are tried in list order, each exactly as
// it stands (no trimming); the first match ends the search. An empty list matches nothing. An
// invalid entry throws EMaskException only when it is reached, that is when every entry before it
// failed to match `name`.
bool MatchesAnyMask(const std::vector<std::string>& masks, std::string_view name,
                    platform::LeadByteTest is_lead_byte = platform::IsLeadByte);

// A list of masks compiled once, answering exactly as MatchesAnyMask on the same list: an invalid
// entry is kept and throws its EMaskException each time a name reaches it.
class TMaskList {
 public:
  TMaskList() = default;
  explicit TMaskList(const std::vector<std::string>& masks,
                     platform::LeadByteTest is_lead_byte = platform::IsLeadByte);

  bool MatchesAny(std::string_view name) const;
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::optional<TMask> Mask;
    std::string Error;  // the message to throw when Mask is empty
  };
  std::vector<Entry> entries_;
};
