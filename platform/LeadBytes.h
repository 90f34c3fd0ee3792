#pragma once
// Lead bytes of the ANSI code page: in a double-byte code page a lead byte and the byte after it
// form one character. Text here is Windows-1252, a single-byte code page without lead bytes;
// code that must also handle double-byte text takes the test as a parameter.

namespace platform {

// Whether `c` starts a two-byte character.
using LeadByteTest = bool (*)(unsigned char c);

// The test for the program's code page, Windows-1252: always false.
bool IsLeadByte(unsigned char c);

}  // namespace platform
