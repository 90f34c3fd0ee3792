#include "tags/ID3v2Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// A text body and a comment body that a save renders read back as the same text, zero characters
// and all, in the encoding each version takes for it.
TEST(ID3v2Text, RenderedBodiesReadBack) {
  std::string latin1, bytes;  // every ISO-8859-1 character but U+0000, in UTF-8 and as bytes
  for (int c = 1; c < 256; ++c) {
    if (c >= 0x80) latin1.push_back(static_cast<char>(0xC0 | (c >> 6)));
    latin1.push_back(static_cast<char>(c < 0x80 ? c : 0x80 | (c & 0x3F)));
    bytes.push_back(static_cast<char>(c));
  }
  struct {
    std::string text;
    std::string v3, v4;  // the body of a text frame in a 2.3 and a 2.4 tag
  } cases[] = {
      {"Song", "\0Song"s, "\0Song"s},
      {"Caf\u00E9 \u00FF", "\0Caf\xE9 \xFF"s, "\0Caf\xE9 \xFF"s},
      {"a\0b"s, "\0a\0b"s, "\0a\0b"s},
      {"\u20AC", "\x01\xFF\xFE\xAC\x20"s, "\x03\u20AC"s},
      {"\u65E5 \U0001F600", "\x01\xFF\xFE\xE5\x65 \0\x3D\xD8\x00\xDE"s, "\x03\u65E5 \U0001F600"s},
      {latin1, '\0' + bytes, '\0' + bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    for (int version : {3, 4}) {
      std::string body, read = "old";
      id3v2::RenderTextBody(body, c.text, version);
      const std::string& expected = version == 3 ? c.v3 : c.v4;
      EXPECT_EQ(body, expected) << version;
      id3v2::ReadTextBody(read, body);
      EXPECT_EQ(read, c.text);

      body.clear();
      id3v2::RenderCommentBody(body, c.text, version);
      EXPECT_EQ(body.substr(0, 4), expected.substr(0, 1) + "eng");
      read = "old";
      EXPECT_TRUE(id3v2::ReadCommentBody(body, &read));
      EXPECT_EQ(read, c.text);
    }
  }
}
