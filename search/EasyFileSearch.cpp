/*
 * Implements the search component: the constructor points each walker event at a forwarder to this
 * object's matching handler, and RunSearch copies every stored setting into the walker before each
 * walk. The walker reads only its own copies, so a setting changed after RunSearch starts applies
 * from the next run.
 */
#include "search/EasyFileSearch.h"

#include <utility>

#include "platform/Time.h"

// The second date copies the first, which is declared before it and so already holds today.
TEasyFileSearch::TEasyFileSearch()
    : date_filter_first_date_(platform::Today()),
      date_filter_second_date_(date_filter_first_date_) {
  // Each forwarder raises the component's event as it is set at that moment. It calls a copy,
  // so a handler may replace its own event while it runs.
  walker_.OnFileFound = [this](const TFileInformations& info) {
    if (TOnFileFound handler = on_file_found_) handler(info);
  };
  walker_.OnAcceptFile = [this](const TFileInformations& info) {
    // With no veto handler set, every entry is accepted.
    if (TOnAcceptFile handler = on_accept_file_) return handler(info);
    return true;
  };
  walker_.OnChangeFolder = [this](std::string path) {
    if (TOnChangeFolder handler = on_change_folder_) handler(std::move(path));
  };
  walker_.OnStatistics = [this](TStatistics stats) {
    if (TOnStatistics handler = on_statistics_) handler(stats);
  };
}

bool TEasyFileSearch::RunSearch() {
  walker_.IncludeSubfolder = search_options_.Contains(okIncludeSubfolder);
  walker_.LookForReadOnlyFile = search_options_.Contains(okLookForReadOnlyFile);
  walker_.LookForHiddenFile = search_options_.Contains(okLookForHiddenFile);
  walker_.LookForSystemFile = search_options_.Contains(okLookForSystemFile);
  walker_.LookForDirectory = search_options_.Contains(okLookForDirectory);
  walker_.LookForArchiveFile = search_options_.Contains(okLookForArchiveFile);
  walker_.LookForAnyFile = search_options_.Contains(okLookForAnyFile);

  // One filter set drives two separate walker flags: date and size.
  walker_.FilterOnDate = filter_kind_.Contains(fkFilterOnDate);
  walker_.DateFilterFileAccess = date_filter_file_access_;
  walker_.DateFilterKind = date_filter_kind_;
  walker_.DateFilterFirstDate = date_filter_first_date_;
  walker_.DateFilterSecondDate = date_filter_second_date_;
  walker_.SizeFilter.FilterOnSize = filter_kind_.Contains(fkFilterOnSize);
  walker_.SizeFilter.SizeFilterKind = size_filter_kind_;
  walker_.SizeFilter.SizeFilterSize = size_filter_size_;
  // Both lists are copied whole, so a handler that edits them mid-walk changes only the next run.
  walker_.ExcludedFiles = excluded_files_;
  walker_.FileNames = file_names_;
  walker_.ReportStatus = report_status_;
  walker_.LeadByte = lead_byte_;

  return walker_.Walk();
}
