#include "tags/ID3v2Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// A text body and a comment body that a save renders read back as the same bytes, zero bytes
// and all.
TEST(ID3v2Text, RenderedBodiesReadBack) {
  std::string every;
  for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
  for (const std::string& text : {"Song"s, "Caf\xE9 \x80"s, every, "a\0b"s}) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string body, read = "old";
    id3v2::RenderTextBody(body, text);
    EXPECT_EQ(body, '\0' + text);
    id3v2::ReadTextBody(read, body, false);
    EXPECT_EQ(read, text);

    body.clear();
    id3v2::RenderCommentBody(body, text);
    EXPECT_EQ(body, "\0eng\0"s + text);
    read = "old";
    EXPECT_TRUE(id3v2::ReadCommentBody(body, false, &read));
    EXPECT_EQ(read, text);
  }
}
