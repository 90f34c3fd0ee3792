#include "core/Columns.h"

#include <gtest/gtest.h>

// Every user of the cells converts by this table: a wrong row here would garble a column in the
// grid, the labels and the row file alike, so each column is pinned.
TEST(Columns, EachColumnHasItsEncoding) {
  using core::TCellEncoding;
  const TCellEncoding expected[core::ColCount] = {
      TCellEncoding::Ascii,       // row number
      TCellEncoding::CodePage,    // Artist
      TCellEncoding::CodePage,    // Title
      TCellEncoding::CodePage,    // Album
      TCellEncoding::CodePage,    // Year
      TCellEncoding::CodePage,    // Genre
      TCellEncoding::CodePage,    // Track
      TCellEncoding::CodePage,    // Comment
      TCellEncoding::Ascii,       // ID3
      TCellEncoding::FileSystem,  // Path
      TCellEncoding::FileSystem,  // Filename
  };
  for (int c = 0; c < core::ColCount; ++c) EXPECT_EQ(core::CellEncoding(c), expected[c]) << c;
}
