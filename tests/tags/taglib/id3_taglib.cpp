// Test oracle over TagLib.
//   id3_taglib read FILE
//     prints "version<TAB>N", then one line per ID3v2 frame: "ID<TAB>text" for text frames,
//     "COMM<TAB>lang<TAB>description<TAB>text", "APIC<TAB>mime<TAB>description<TAB>size<TAB>hash";
//     texts in UTF-8.
//   id3_taglib write FILE VERSION ENCODING FRAME=VALUE...
//     replaces the file's ID3v2 tag by one of VERSION (3 or 4) holding the given text frames in
//     ENCODING (latin1, utf16, utf8); "COMM=text" is a comment with an empty description,
//     "COMM:desc=text" one with a description. Values are UTF-8.
#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2framefactory.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }

int Read(const char* name) {
  TagLib::MPEG::File file(name, false);
  if (!file.isValid()) return 2;
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
  if (!tag) {
    std::cout << "version\t0\n";
    return 0;
  }
  std::cout << "version\t" << tag->header()->majorVersion() << "\n";
  for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
    std::string id(frame->frameID().data(), frame->frameID().size());
    if (auto* c = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
      std::string lang(c->language().data(), c->language().size());
      std::cout << id << "\t" << lang << "\t" << Utf8(c->description()) << "\t" << Utf8(c->text())
                << "\n";
    } else if (auto* p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
      std::uint32_t hash = 2166136261u;  // FNV-1a
      for (char b : p->picture()) hash = (hash ^ static_cast<unsigned char>(b)) * 16777619u;
      std::cout << id << "\t" << Utf8(p->mimeType()) << "\t" << Utf8(p->description()) << "\t"
                << p->picture().size() << "\t" << std::hex << hash << std::dec << "\n";
    } else {
      std::cout << id << "\t" << Utf8(frame->toString()) << "\n";
    }
  }
  return 0;
}

int Write(int argc, char** argv) {
  const char* name = argv[2];
  int version = std::atoi(argv[3]);
  std::string enc = argv[4];
  TagLib::String::Type type = enc == "utf16"  ? TagLib::String::UTF16
                              : enc == "utf8" ? TagLib::String::UTF8
                                              : TagLib::String::Latin1;
  TagLib::MPEG::File file(name, false);
  if (!file.isValid()) return 2;
  file.strip(TagLib::MPEG::File::ID3v2);
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  for (int i = 5; i < argc; ++i) {
    std::string arg = argv[i];
    std::size_t eq = arg.find('=');
    if (eq == std::string::npos) return 2;
    std::string key = arg.substr(0, eq);
    TagLib::String value(arg.substr(eq + 1), TagLib::String::UTF8);
    if (key.compare(0, 4, "COMM") == 0) {
      auto* c = new TagLib::ID3v2::CommentsFrame(type);
      c->setLanguage("eng");
      if (key.size() > 5) c->setDescription(TagLib::String(key.substr(5), TagLib::String::UTF8));
      c->setText(value);
      tag->addFrame(c);
    } else {
      auto* t = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(key.c_str()), type);
      t->setText(value);
      tag->addFrame(t);
    }
  }
  return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                   version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3)
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return Read(argv[2]);
  if (argc >= 5 && std::strcmp(argv[1], "write") == 0) return Write(argc, argv);
  std::fprintf(stderr,
               "usage: id3_taglib read FILE | write FILE VERSION ENCODING FRAME=VALUE...\n");
  return 2;
}
