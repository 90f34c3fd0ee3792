#pragma once
// TEasyFileSearch: the search component. It keeps every search setting as a property (a getter
// named like the property, a setter with "Set" in front), owns one walker, and on RunSearch copies
// its settings into the walker and runs a walk. Its four events hand on the walker's.
//
//   TEasyFileSearch search;
//   search.SetRootPath("/music");
//   search.FileNames() = {"*.mp3"};
//   search.SetSearchOptions(TOptions::All());
//   search.SetOnFileFound([](TFileInformations f) { Use(f.Path + f.Name); });
//   if (!search.RunSearch()) ReportFailure();

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "search/FileSearch.h"

enum TOptionsKind : std::uint8_t {
  okIncludeSubfolder = 0,
  okLookForReadOnlyFile = 1,
  okLookForHiddenFile = 2,
  okLookForSystemFile = 3,
  okLookForDirectory = 4,
  okLookForArchiveFile = 5,
  okLookForAnyFile = 6,
};

enum TFilterKind : std::uint8_t {
  fkFilterOnDate = 0,
  fkFilterOnSize = 1,
};

// A set of the first `Count` members of the enumeration `Kind`, held in one byte: bit n stands for
// the member of ordinal n.
template <typename Kind, int Count>
class TByteSet {
  static_assert(Count > 0 && Count <= 8);

 public:
  constexpr TByteSet() = default;
  constexpr TByteSet(std::initializer_list<Kind> members) {
    for (Kind k : members) Include(k);
  }
  // The set whose bits are `bits`; bits of no member are dropped.
  static constexpr TByteSet FromBits(std::uint8_t bits) {
    TByteSet set;
    set.bits_ = static_cast<std::uint8_t>(bits & AllBits());
    return set;
  }
  static constexpr TByteSet All() { return FromBits(AllBits()); }

  constexpr std::uint8_t Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Contains(Kind k) const { return Valid(k) && (bits_ >> k) & 1u; }
  constexpr TByteSet& Include(Kind k) {
    if (Valid(k)) bits_ = static_cast<std::uint8_t>(bits_ | (1u << k));
    return *this;
  }
  constexpr TByteSet& Exclude(Kind k) {
    if (Valid(k)) bits_ = static_cast<std::uint8_t>(bits_ & ~(1u << k));
    return *this;
  }
  friend constexpr bool operator==(TByteSet, TByteSet) = default;

 private:
  static constexpr std::uint8_t AllBits() { return static_cast<std::uint8_t>((1u << Count) - 1); }
  static constexpr bool Valid(Kind k) { return static_cast<int>(k) < Count; }

  std::uint8_t bits_ = 0;
};

using TOptions = TByteSet<TOptionsKind, 7>;  // all seven members: 127
using TFilter = TByteSet<TFilterKind, 2>;

class TEasyFileSearch {
 public:
  TEasyFileSearch();
  // The walker's events call back into this object: it stays where it was made.
  TEasyFileSearch(const TEasyFileSearch&) = delete;
  TEasyFileSearch& operator=(const TEasyFileSearch&) = delete;

  // Always "TEasyFileSearch v1.02"; writing is accepted and ignored.
  std::string Version() const { return "TEasyFileSearch v1.02"; }
  void SetVersion(const std::string&) {}

  TOptions SearchOptions() const { return search_options_; }
  void SetSearchOptions(TOptions value) { search_options_ = value; }
  TFilter FilterKind() const { return filter_kind_; }
  void SetFilterKind(TFilter value) { filter_kind_ = value; }

  TDateFilterAccessKind DateFilterFileAccess() const { return date_filter_file_access_; }
  void SetDateFilterFileAccess(TDateFilterAccessKind value) { date_filter_file_access_ = value; }
  TDateFilterKind DateFilterKind() const { return date_filter_kind_; }
  void SetDateFilterKind(TDateFilterKind value) { date_filter_kind_ = value; }
  TDateTime DateFilterFirstDate() const { return date_filter_first_date_; }
  void SetDateFilterFirstDate(TDateTime value) { date_filter_first_date_ = value; }
  TDateTime DateFilterSecondDate() const { return date_filter_second_date_; }
  void SetDateFilterSecondDate(TDateTime value) { date_filter_second_date_ = value; }

  TSizeFilterKind SizeFilterKind() const { return size_filter_kind_; }
  void SetSizeFilterKind(TSizeFilterKind value) { size_filter_kind_ = value; }
  std::int32_t SizeFilterSize() const { return size_filter_size_; }
  void SetSizeFilterSize(std::int32_t value) { size_filter_size_ = value; }

  // The component's own lists: changing them in place changes the masks of the next run.
  // Writing one copies the given entries.
  std::vector<std::string>& ExcludedFiles() { return excluded_files_; }
  const std::vector<std::string>& ExcludedFiles() const { return excluded_files_; }
  void SetExcludedFiles(const std::vector<std::string>& value) { excluded_files_ = value; }
  std::vector<std::string>& FileNames() { return file_names_; }
  const std::vector<std::string>& FileNames() const { return file_names_; }
  void SetFileNames(const std::vector<std::string>& value) { file_names_ = value; }

  // Whether reported records carry each entry's status (see TFileSearch::ReportStatus); true
  // until written.
  bool ReportStatus() const { return report_status_; }
  void SetReportStatus(bool value) { report_status_ = value; }

  // The lead bytes of the names' code page, for the masks; none (single-byte) until written.
  platform::LeadByteTest LeadByteTest() const { return lead_byte_; }
  void SetLeadByteTest(platform::LeadByteTest value) { lead_byte_ = value; }

  // Held by the walker alone; "./" until written.
  const std::string& RootPath() const { return walker_.RootPath; }
  void SetRootPath(const std::string& value) { walker_.RootPath = value; }

  const TOnFileFound& OnFileFound() const { return on_file_found_; }
  void SetOnFileFound(TOnFileFound handler) { on_file_found_ = std::move(handler); }
  const TOnAcceptFile& OnAcceptFile() const { return on_accept_file_; }
  void SetOnAcceptFile(TOnAcceptFile handler) { on_accept_file_ = std::move(handler); }
  const TOnChangeFolder& OnChangeFolder() const { return on_change_folder_; }
  void SetOnChangeFolder(TOnChangeFolder handler) { on_change_folder_ = std::move(handler); }
  const TOnStatistics& OnStatistics() const { return on_statistics_; }
  void SetOnStatistics(TOnStatistics handler) { on_statistics_ = std::move(handler); }

  // Copies every setting into the walker and walks. False when a folder could not be listed.
  // EMaskException and whatever a handler throws pass through.
  bool RunSearch();
  // The folder the last RunSearch could not list and why (an errno value); empty and 0 when it
  // listed them all.
  const std::string& FailedFolder() const { return walker_.FailedFolder; }
  int FailedError() const { return walker_.FailedError; }

 private:
  TFileSearch walker_;
  TOptions search_options_ = TOptions::All();
  TFilter filter_kind_;
  TDateFilterAccessKind date_filter_file_access_ = dfakAnyFiles;
  TDateFilterKind date_filter_kind_ = dfkSame;
  TDateTime date_filter_first_date_;
  TDateTime date_filter_second_date_;
  TSizeFilterKind size_filter_kind_ = sfkSmallerOrEqualTo;
  std::int32_t size_filter_size_ = 0;
  bool report_status_ = true;
  platform::LeadByteTest lead_byte_ = platform::IsLeadByte;
  std::vector<std::string> excluded_files_;
  std::vector<std::string> file_names_{"*.*"};
  TOnFileFound on_file_found_;
  TOnAcceptFile on_accept_file_;
  TOnChangeFolder on_change_folder_;
  TOnStatistics on_statistics_;
};
