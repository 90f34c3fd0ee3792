/*
 * Checks the low-level ID3v2 building blocks the tag reader and writer rest on: synchsafe and
 * big-endian size coding, the ten-byte tag header, the frame header of each version, and the table
 * that maps frame ids to fields. The expected bytes come from the id3test helpers (Synchsafe,
 * Be32, Header, Frame). Each render is compared with that independently built byte string, and
 * each parse is checked field by field. Size values are also rendered and parsed back, so both
 * directions must agree.
 */
#include "tags/ID3v2Frame.h"

#include <gtest/gtest.h>

#include <string>

#include "ID3v2TestBytes.h"

using id3test::Be32;
using id3test::Frame;
using id3test::Header;
using id3test::Synchsafe;
using id3v2::Field;
using id3v2::FieldOf;
using id3v2::FrameHeader;
using id3v2::TagHeader;
using namespace std::string_literals;

namespace {

// Gives the string's bytes as unsigned char for the parse functions; the pointer is valid only
// while the string lives.
const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

TEST(ID3v2Frame, SizeCodings) {
  // 0x7F is the largest value one 7-bit group holds and 0x80 the first that carries into the next
  // byte, so both sides of the first carry are covered, up to the largest value the coding takes.
  for (std::uint32_t value : {0u, 0x7Fu, 0x80u, 200u, 20000u, id3v2::kMaxSynchsafe}) {
    SCOPED_TRACE(value);
    unsigned char bytes[4];
    id3v2::RenderSynchsafe(value, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), Synchsafe(value));
    // Starts at 1, not 0, so a parse that never writes `back` cannot pass the test for value 0.
    std::uint32_t back = 1;
    ASSERT_TRUE(id3v2::ParseSynchsafe(bytes, back));
    EXPECT_EQ(back, value);
    id3v2::RenderBigEndian(value, 4, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), Be32(value));
    EXPECT_EQ(id3v2::ParseBigEndian(bytes, 4), value);
    // The last three of four big-endian bytes hold the low 24 bits, the width of a 2.2 frame size;
    // 20000 (0x004E20) fits whole, and larger values lose their top byte.
    EXPECT_EQ(id3v2::ParseBigEndian(bytes + 1, 3), value & 0xFFFFFF);
  }
  // A byte with bit 7 set holds no size, wherever it is.
  for (int at = 0; at < 4; ++at) {
    // Sets bit 7 in each byte position in turn, with the other three bytes left zero.
    unsigned char bytes[4] = {0, 0, 0, 0};
    bytes[at] = 0x80;
    std::uint32_t value = 0;
    EXPECT_FALSE(id3v2::ParseSynchsafe(bytes, value)) << at;
  }
}

TEST(ID3v2Frame, TagHeaderParsesAndRendersItsTenBytes) {
  // Byte 4 is the revision byte; setting it to 1 makes the Revision check meaningful.
  const std::string bytes = Header(4, 200, 0x40).replace(4, 1, "\x01");
  TagHeader header;
  ASSERT_TRUE(header.Parse(bytes.data()));
  EXPECT_EQ(header.Major, 4);
  EXPECT_EQ(header.Revision, 1);
  EXPECT_EQ(header.Flags, 0x40);
  EXPECT_EQ(header.BodySize, 200);
  // Length is the ten header bytes plus the body: 200 + 10 = 210.
  EXPECT_EQ(header.Length(), 210);
  char out[TagHeader::kSize];
  header.Render(out);
  EXPECT_EQ(std::string(out, sizeof out), bytes);
  // A default header is the one a save writes: version 2.3, no flags.
  TagHeader saved;
  saved.BodySize = 20000;
  saved.Render(out);
  EXPECT_EQ(std::string(out, sizeof out), Header(3, 20000));

  // The last size byte 0x8E has bit 7 set, so the header still parses but its size is unknown:
  // BodySize and Length report -1.
  ASSERT_TRUE(header.Parse("ID3\x03\0\0\0\0\0\x8E"));
  EXPECT_EQ(header.BodySize, -1);
  EXPECT_EQ(header.Length(), -1);
  // The magic must be exactly "ID3": another letter fails, and so does lower case.
  EXPECT_FALSE(header.Parse("ID2\x03\0\0\0\0\0\0"));
  EXPECT_FALSE(header.Parse("id3\x03\0\0\0\0\0\0"));
}

TEST(ID3v2Frame, FrameHeaderParsesAndRendersInEveryVersion) {
  struct {
    int version;
    std::string bytes;  // the header, with a body of its size behind it
    std::string_view id;
    std::uint32_t size;
    std::uint8_t status, format;
  } cases[] = {
      {2, Frame(2, "TT2", std::string(300, 'x')), "TT2", 300, 0, 0},
      {3, Frame(3, "TIT2", std::string(200, 'x')), "TIT2", 200, 0, 0},
      {3, Frame(3, "APIC", "x", 0xE0, 0xC0), "APIC", 1, 0xE0, 0xC0},
      {3, Frame(3, "XYZ1", "x", 0x1F, 0x01), "XYZ1", 1, 0x1F, 0x01},  // unknown bits kept
      {4, Frame(4, "TIT2", std::string(200, 'x')), "TIT2", 200, 0, 0},
      // 2.4 keeps the status flags one bit lower than 2.3.
      {4, Frame(4, "APIC", "x", 0x70, 0x01), "APIC", 1, 0xE0, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::string(c.id));
    FrameHeader h;
    ASSERT_TRUE(h.Parse(c.version, Bytes(c.bytes)));
    EXPECT_EQ(h.Id, c.id);
    EXPECT_EQ(h.Size, c.size);
    EXPECT_EQ(h.Status, c.status);
    EXPECT_EQ(h.Format, c.format);
    // The header is 6 bytes in 2.2 (3-byte id, 3-byte size) and 10 in 2.3 and 2.4, so only that
    // prefix of the case bytes is compared.
    const std::size_t n = FrameHeader::SizeIn(c.version);
    // Prefilled with '?' so any byte Render leaves unwritten shows up as a mismatch.
    std::string out(n, '?');
    h.Render(c.version, out.data());
    EXPECT_EQ(out, c.bytes.substr(0, n));
  }

  // A 2.4 header rendered for 2.3: plain size, status flags one bit higher.
  const std::string body(300, 'b');
  // Size 300 (0x12C) is synchsafe 00 00 02 2C in 2.4 but plain 00 00 01 2C in 2.3, and status 0x60
  // moves to 0xC0, so both conversions are visible in the ten bytes.
  const std::string frame24 = Frame(4, "APIC", body, 0x60);
  FrameHeader h;
  ASSERT_TRUE(h.Parse(4, Bytes(frame24)));
  std::string out(10, '?');
  h.Render(3, out.data());
  EXPECT_EQ(out, Frame(3, "APIC", body, 0xC0).substr(0, 10));

  // No frame starts at padding, at garbage, or at a 2.4 size that is no size.
  for (const auto& [version, bytes] :
       {std::pair{3, std::string(10, '\0')}, std::pair{3, "tit2\0\0\0\x01\0\0x"s},
        std::pair{2, "1T2\0\0\x01x"s}, std::pair{4, "TIT2\0\0\0\x80\0\0x"s}})
    EXPECT_FALSE(h.Parse(version, Bytes(bytes))) << bytes;
  // Only upper-case letters and digits make an id: a lower-case letter or a space rejects it.
  EXPECT_TRUE(id3v2::IsFrameId("TXX9"));
  EXPECT_FALSE(id3v2::IsFrameId("TXx9"));
  EXPECT_FALSE(id3v2::IsFrameId("TX X"));
}

TEST(ID3v2Frame, TheFrameTableFindsEachFieldByTheIdsOfItsVersion) {
  struct {
    std::string_view v22, v23;
    Field field;
  } rows[] = {
      {"TT2", "TIT2", Field::Title},   {"TP1", "TPE1", Field::Artist},
      {"TAL", "TALB", Field::Album},   {"TRK", "TRCK", Field::Track},
      {"TYE", "TYER", Field::Year},    {"TCO", "TCON", Field::Genre},
      {"COM", "COMM", Field::Comment},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.v23));
    EXPECT_EQ(id3v2::kFrameTable[Index(r.field)].v23, r.v23);  // the id a save writes
    EXPECT_EQ(FieldOf(2, r.v22), r.field);
    EXPECT_EQ(FieldOf(3, r.v23), r.field);
    // 2.4 reads the 2.3 ids, while 2.2 and 2.3 accept only their own, as the next two checks show.
    EXPECT_EQ(FieldOf(4, r.v23), r.field);
    EXPECT_EQ(FieldOf(2, r.v23), std::nullopt);
    EXPECT_EQ(FieldOf(3, r.v22), std::nullopt);
  }
  // TDRC counts as the year only in 2.4, and 2.3 rejects it.
  EXPECT_EQ(FieldOf(4, "TDRC"), Field::Year);
  EXPECT_EQ(FieldOf(3, "TDRC"), std::nullopt);
  // Ids outside the table, such as the picture, user text or the 2.2 picture, map to no field in
  // any version.
  for (std::string_view other : {"APIC", "TXXX", "TPE2", "TIT1", "PIC"})
    for (int version : {2, 3, 4}) EXPECT_EQ(FieldOf(version, other), std::nullopt) << other;
}
