#include "core/Columns.h"

#include <gtest/gtest.h>

// Every user of the cells converts by this table: a wrong row here would garble a column in the
// grid, the labels and the row file alike, so each column is pinned.
TEST(Columns, EachColumnHasItsEncoding) {
  using core::TCellEncoding;
  const TCellEncoding expected[core::ColCount] = {
      TCellEncoding::Utf8,        // row number
      TCellEncoding::Utf8,        // Artist
      TCellEncoding::Utf8,        // Title
      TCellEncoding::Utf8,        // Album
      TCellEncoding::Utf8,        // Year
      TCellEncoding::Utf8,        // Genre
      TCellEncoding::Utf8,        // Track
      TCellEncoding::Utf8,        // Comment
      TCellEncoding::Utf8,        // ID3
      TCellEncoding::FileSystem,  // Path
      TCellEncoding::FileSystem,  // Filename
  };
  for (int c = 0; c < core::ColCount; ++c) EXPECT_EQ(core::CellEncoding(c), expected[c]) << c;
}
