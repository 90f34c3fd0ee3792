/*
 * Rounds progress-bar positions, shapes error texts and shows them through the interface's message
 * box.
 */
#include "core/UserInterface.h"

namespace core {

int ProgressValue(std::int64_t r, std::int64_t n) {
  if (n <= 0) return 0;
  // Example: r = 3, n = 8 gives whole 37 and twice_rest 8, equal to n with 37 odd, so 38; r = 1, n
  // = 8 stays at 12.
  const std::int64_t whole = r * 100 / n;
  const std::int64_t twice_rest = 2 * (r * 100 % n);
  if (twice_rest > n || (twice_rest == n && whole % 2 != 0)) return static_cast<int>(whole + 1);
  return static_cast<int>(whole);
}

std::string ErrorReportText(const std::string& what) {
  if (!what.empty() && static_cast<unsigned char>(what.back()) > '.') return what + ".";
  return what;
}

void ReportError(TUserInterface& ui, const std::exception& error) {
  ui.MessageBox(ErrorReportText(error.what()), AppTitle, TButtons::OK, TIcon::Error);
}

}  // namespace core
