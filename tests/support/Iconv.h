#pragma once
// glibc's converter, an independent reading of the encodings the tests check the program's own
// conversions against.

#include <iconv.h>

#include <string>

namespace testing_support {

// `in` converted from the encoding `from` to `to` (iconv names); "<unmapped>" when a character
// cannot be converted, "<no iconv>" when the pair is unknown.
inline std::string Iconv(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  char* dst = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  const size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "<unmapped>";
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace testing_support
