#pragma once
// The track grid as a Qt model over the track list's cells: no item per cell, nothing copied.
//
// Model row i is grid row i + 1 and model column j grid column j + 1; grid row 0 (the titles)
// is the horizontal header and grid column 0 (the row numbers) the vertical header, drawn as
// fixed cells and never edited. A cell's text is its bytes read as core::CellEncoding says
// (CellText.h); a cell's bytes change only when its text does.
//
// The model has as many rows as the list has files, counted when it was last refreshed: the
// list may grow or shrink in between (a scan), and the views learn of it in one step. The list
// is read under its lock, so a command on a worker thread may change it meanwhile.

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <optional>
#include <string>

#include "core/TrackList.h"

class TStringGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TStringGridModel(core::TTrackList& cells, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Tells the views that the rows are now the list's (rows added or removed at the end in one
  // step each) and, with `cells`, that any cell of the rows they had may have changed.
  void Refresh(bool cells = true);

  // The font row numbers are drawn in, and the width they must fit.
  void SetRowNumberFont(const QFont& font, int width);

 private:
  core::TTrackList& cells_;
  int rows_ = 0;  // the rows the views were told of
  std::optional<QFont> row_number_font_;
  int row_number_width_ = 0;
};
