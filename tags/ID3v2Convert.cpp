/*
 * Carries 2.2 frames into a 2.3 tag. Ids are mapped through a table sorted by the 2.2 id and found
 * by binary search. Each frame is appended as a blank header followed by its body, and the header
 * is filled in once the body's length is known.
 */
#include "tags/ID3v2Convert.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace id3v2 {

namespace {

struct IdPair {
  std::string_view v22, v23;
};

// Every 2.2 id with a 2.3 counterpart, sorted by the 2.2 id. Besides the frames of 2.2 itself,
// the ids players write into 2.2 tags for sort orders, compilations, grouping and movements.
constexpr auto kIds = std::to_array<IdPair>({
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"EQU", "EQUA"},
    {"ETC", "ETCO"}, {"GEO", "GEOB"}, {"GP1", "GRP1"}, {"IPL", "IPLS"}, {"LNK", "LINK"},
    {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"MVI", "MVIN"}, {"MVN", "MVNM"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
    {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"},
    {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"},
    {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"},
    {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"},
    {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TS2", "TSO2"},
    {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"},
    {"TST", "TSOT"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"},
    {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"},
    {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
    {"WXX", "WXXX"},
});

// The binary search in Id23Of22 depends on this order, so a pair added out of place stops the
// build.
static_assert(std::is_sorted(kIds.begin(), kIds.end(),
                             [](const IdPair& a, const IdPair& b) { return a.v22 < b.v22; }),
              "kIds is sorted by the 2.2 id");

}  // namespace

std::string_view Id23Of22(std::string_view id) {
  const auto it =
      std::lower_bound(kIds.begin(), kIds.end(), id,
                       [](const IdPair& pair, std::string_view v) { return pair.v22 < v; });
  // lower_bound stops at the first id not less than `id`, which for an unknown id is a neighbour,
  // so equality is checked before the 2.3 id is returned.
  return it != kIds.end() && it->v22 == id ? it->v23 : std::string_view();
}

bool AppendFrameAs23(std::string& out, const FrameHeader& h, std::string_view body) {
  FrameHeader header;
  header.Id = Id23Of22(h.Id);
  if (header.Id.empty()) return false;
  const std::size_t at = out.size();
  out.resize(at + FrameHeader::SizeIn(3));  // the header, once the body's size is known
  if (header.Id == "APIC") {
    // Encoding, image format (3), picture type, description, data: the format becomes a MIME type.
    if (body.size() < 5) {
      out.resize(at);
      return false;
    }
    const std::string_view format = body.substr(1, 3);
    out.push_back(body[0]);
    if (format == "JPG") {
      out.append("image/jpeg");
    } else {
      out.append("image/");
      std::transform(format.begin(), format.end(), std::back_inserter(out), [](char c) {
        // Only ASCII capitals are lowered, so "PNG" gives "image/png" and other bytes pass through
        // as they are.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      });
    }
    out.push_back('\0');
    // body.substr(4) starts at the picture type, so "\0PNG" followed by type, description and data
    // becomes "\0image/png\0" followed by the same bytes.
    out.append(body.substr(4));
  } else {
    out.append(body);
  }
  // The size counts what was appended after the header: a 20-byte PNG body becomes 1 + 9 + 1 + 16
  // = 27 bytes.
  header.Size = static_cast<std::uint32_t>(out.size() - at - FrameHeader::SizeIn(3));
  header.Render(3, out.data() + at);
  return true;
}

}  // namespace id3v2
