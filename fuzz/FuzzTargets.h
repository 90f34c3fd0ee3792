#pragma once
// The checks behind the fuzz targets, shared by the libFuzzer programs (fuzz/*Fuzzer.cpp, built
// with clang) and by the corpus replay in the normal test suite (tests/fuzz).
//
// Each check takes one input and a private folder to put files in, runs the code under test on
// it and checks what must hold for every input. It returns an empty text when everything held,
// else a description of the first rule broken.

#include <string>
#include <string_view>

namespace fuzz {

// The input as a file: TID3v1::LoadTag, then SaveTag of what was read and RemoveTag; in the
// default code page, then in another one the input's size picks.
std::string CheckID3v1(std::string_view input, const std::string& folder);

// The input as a file: TID3v2::LoadTag, SaveTag of what was read (which writes nothing), SaveTag
// of some fields changed (twice: the second writes nothing) and RemoveTag. First the tag it
// begins with recoded (id3v2::RecodeTag), in a code page its size picks.
std::string CheckID3v2(std::string_view input, const std::string& folder);

// Input: a flag byte (bit 0: a double-byte code page), the mask, then names, each after a
// newline. Compiles the mask with TMask and matches every name, against a plain reference
// matcher over the compiled steps; an invalid mask must give its exact message.
std::string CheckMask(std::string_view input);

// The folder the libFuzzer programs use: a fresh one under /dev/shm (or $TMPDIR, /tmp).
std::string MakeScratchFolder();

}  // namespace fuzz
