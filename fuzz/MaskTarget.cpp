// The mask target: TMask and TMaskList against a plain reference matcher over the compiled steps.

#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "platform/CodePage.h"
#include "search/Masks.h"

namespace fuzz {
namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Whether step `k` holds at `pos` of `name`.
bool Holds(const std::vector<MaskStep>& steps, std::size_t k, std::string_view name,
           std::size_t pos) {
  const MaskStep& s = steps[k];
  const std::size_t n = name.size();
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
  switch (s.Kind) {
    case skLiteral:
      if (k + 1 == steps.size()) return pos == n;
      return pos < n && Upper(at(pos)) == s.Literal;
    case skAnyChar:
      return pos < n;
    case skCharSet:
      return pos < n && s.CharSet.test(Upper(at(pos))) != s.Negated;
    case skDoubleByte:
      return pos + 1 < n && at(pos) == s.LeadByte && at(pos + 1) == s.TrailByte;
  }
  return false;
}

// The matcher's answer computed without a retry stack: ok[k][p] says whether a try that reaches
// step k at position p succeeds. A starred step moves to the first place q at or after p where it
// holds (character by character for a double-byte step), goes on from there, and else retries
// from q + 1.
bool ReferenceMatch(const std::vector<MaskStep>& steps, std::string_view name,
                    platform::LeadByteTest lead) {
  const std::size_t n = name.size();
  const std::size_t count = steps.size();
  std::vector<std::vector<char>> ok(count + 1, std::vector<char>(n + 3, 0));
  std::vector<std::size_t> next(n + 1);
  for (std::size_t k = count; k-- > 0;) {
    const MaskStep& s = steps[k];
    const std::size_t width = s.Kind == skDoubleByte ? 2 : 1;
    auto goesOn = [&](std::size_t p) {
      return Holds(steps, k, name, p) && (k + 1 == count || ok[k + 1][p + width]);
    };
    if (s.AfterStar) {
      // next[p]: the first place at or after p where the step holds, or the end of the name.
      for (std::size_t p = n + 1; p-- > 0;) {
        if (p == n || Holds(steps, k, name, p)) {
          next[p] = p;
        } else {
          std::size_t stride =
              s.Kind == skDoubleByte && lead(static_cast<unsigned char>(name[p])) && p + 1 < n ? 2
                                                                                               : 1;
          next[p] = next[p + stride];
        }
        const std::size_t q = next[p];
        ok[k][p] = goesOn(q) || (q < n && ok[k][q + 1]);
      }
    } else {
      for (std::size_t p = 0; p <= n; ++p) ok[k][p] = goesOn(p);
    }
  }
  return ok[0][0];
}

std::string Printable(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string CheckMask(std::string_view input) {
  if (input.empty()) return {};
  // Shift_JIS's lead bytes reach every double-byte path of the compiler and the matcher.
  const platform::LeadByteTest lead =
      (input[0] & 1) ? platform::TCodePage::Find("932")->LeadBytes() : platform::IsLeadByte;
  input.remove_prefix(1);
  const std::size_t eol = input.find('\n');
  const std::string mask(input.substr(0, eol));
  std::vector<std::string_view> names;
  if (eol != std::string_view::npos) {
    std::string_view rest = input.substr(eol + 1);
    for (;;) {
      const std::size_t end = rest.find('\n');
      names.push_back(rest.substr(0, end));
      if (end == std::string_view::npos || names.size() == 16) break;
      rest.remove_prefix(end + 1);
    }
  }
  const std::vector<std::string> list = {mask};

  std::string error;
  try {
    TMask compiled(mask, lead);
    const std::vector<MaskStep>& steps = compiled.Steps();
    if (steps.empty() || steps.back().Kind != skLiteral || steps.back().Literal != 0)
      return "the compiled mask does not end in the terminator";
    int starred = 0;
    for (const MaskStep& s : steps) starred += s.AfterStar;
    if (starred > TMask::MaxStarredSteps) return "more starred steps than allowed";
    const TMaskList compiledList(list, lead);
    for (std::string_view name : names) {
      const bool match = compiled.IsMatch(name);
      if (match != ReferenceMatch(steps, name, lead))
        return "IsMatch differs from the reference for '" + Printable(mask) + "' and '" +
               Printable(name) + "'";
      if (MatchesAnyMask(list, name, lead) != match || compiledList.MatchesAny(name) != match)
        return "a mask list answers otherwise than its one mask";
    }
    return {};
  } catch (const EMaskException& e) {
    error = e.what();
  }

  // An invalid mask: the message names the mask and a place inside it or just after its end.
  const std::string head = "'" + mask + "' is an invalid mask at (";
  // The exception's text is a C string: a mask with a zero byte shows up to that byte.
  if (mask.find('\0') != std::string::npos)
    return error == head.substr(0, head.find('\0')) ? std::string()
                                                    : "message: " + Printable(error);
  if (error.compare(0, head.size(), head) != 0 || error.back() != ')')
    return "malformed message: " + Printable(error);
  const std::string number = error.substr(head.size(), error.size() - head.size() - 1);
  char* end = nullptr;
  const long position = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || *end != '\0' || position < 1 ||
      position > static_cast<long>(mask.size()) + 1)
    return "position outside the mask: " + Printable(error);
  // A list raises the same error once a name reaches the entry.
  for (std::string_view name : names) {
    try {
      MatchesAnyMask(list, name, lead);
      return "MatchesAnyMask did not raise for an invalid mask";
    } catch (const EMaskException& e) {
      if (error != e.what()) return "MatchesAnyMask raised another message";
    }
    try {
      TMaskList(list, lead).MatchesAny(name);
      return "TMaskList did not raise for an invalid mask";
    } catch (const EMaskException& e) {
      if (error != e.what()) return "TMaskList raised another message";
    }
  }
  return {};
}

}  // namespace fuzz
