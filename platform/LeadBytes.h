#pragma once
// Lead bytes of a code page: in a double-byte code page a lead byte and the byte after it form one
// character. Code that must also handle double-byte text takes the test as a parameter; each
// page's own test comes from platform::TCodePage (CodePage.h).

namespace platform {

// Whether `c` starts a two-byte character.
using LeadByteTest = bool (*)(unsigned char c);

// The test of a single-byte code page, Windows-1252 among them: always false.
bool IsLeadByte(unsigned char c);

}  // namespace platform
