/*
 * Checks an INI reader and writer in which a document holds named sections, a section holds keys
 * with their values, and a parser moves text or files into a document and back out. The parser
 * works on a document that it does not own, so set_document() must come first, and one parser can
 * be pointed at another document later. Section names match exactly, while keys match in either
 * case.
 */
#include "common/ini_document.h"
#include "common/ini_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"

namespace {

TEST(IniParserTest, ParseLines) {
  struct Case {
    base::string16 text;
    base::string16 section, key, value;
  } const cases[] = {
      {u"[Smart]\r\n05=Reallocated Sectors Count", u"Smart", u"05",
       u"Reallocated Sectors Count"},
      {u"[Smart]\n0A = Spin Retry Count # vendor", u"Smart", u"0a",
       u"Spin Retry Count"},
      {u"[S]\na=b=c", u"S", u"a", u"b=c"},
      {u"[S]\nkey##x", u"S", u"key#x", u""},
      {u"[S]\nkey=x##y", u"S", u"key", u"x#y"},
      {u"[S]\nkey=x # y", u"S", u"key", u"x"},
      {u"no=header", u"", u"no", u"header"},
      {u"[ Smart ] # c\r\nx=1", u"Smart", u"x", u"1"},
      {u"[A]\n[]\nx=1", u"A", u"x", u"1"},        // "[]" keeps the section
      {u"[A]\n[ ]\nx=1", u"", u"x", u"1"},        // a blank name is the empty one
      {u"[A]\n =k=v", u"A", u"k", u"v"},          // the empty piece is dropped
      {u"[A]\nx=1\n[B]\n[A]\ny=2", u"A", u"y", u"2"},
      {u"[A]\nx=1\nX=2", u"A", u"x", u"2"},       // later value wins
  };
  // After a key, the first '=' splits and later ones belong to the value: a=b=c gives a and b=c. A
  // doubled '#' stands for one '#', while a single one starts a comment. A header seen twice goes
  // on with the same section, so in the [A], [B], [A] case y lands in A.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    IniDocument doc;
    IniParser parser;
    parser.set_document(&doc);
    EXPECT_TRUE(parser.ParseText(c.text));
    EXPECT_TRUE(doc.HasSection(c.section));
    EXPECT_TRUE(doc.GetSection(c.section).HasKey(c.key));
    EXPECT_EQ(c.value, doc.GetValue(c.section, c.key));
  }
}

TEST(IniParserTest, LinesThatChangeNothing) {
  const base::string16 texts[] = {u"# only a comment", u" \t ", u"\r\n\r\n", u"[]"};
  for (const base::string16& text : texts) {
    IniDocument doc;
    IniParser parser;
    parser.set_document(&doc);
    // The result tells whether something was stored; "[]" alone does not even create a section.
    EXPECT_FALSE(parser.ParseText(text));
    EXPECT_TRUE(doc.sections().empty());
  }
  IniParser detached;
  EXPECT_FALSE(detached.ParseText(u"a=b"));
  base::string16 out = u"x";
  // Without a document, the output string is left as it was.
  detached.Serialize(&out);
  EXPECT_EQ(u"x", out);
}

TEST(IniDocumentTest, LookupsAndChanges) {
  IniDocument doc;
  doc.SetValue(u"Smart", u"VENDOR_SPECIFIC", u"Vendor");
  EXPECT_EQ(u"Vendor", doc.GetValue(u"Smart", u"vendor_specific"));
  EXPECT_EQ(u"Vendor", doc.GetValue(u"Smart", u"VENDOR_SPECIFIC"));
  EXPECT_EQ(u"", doc.GetValue(u"smart", u"VENDOR_SPECIFIC"));  // names are exact
  EXPECT_EQ(nullptr, doc.FindSection(u"smart"));
  // Addresses are compared because a failed lookup returns a reference to one shared empty object,
  // so callers need no null check. FindSection() reports a miss with null instead.
  EXPECT_EQ(&EmptyIniSection(), &doc.GetSection(u"missing"));
  EXPECT_EQ(&EmptyIniValue(), &doc.GetValue(u"Smart", u"missing"));

  EXPECT_FALSE(doc.RemoveKey(u"missing", u"x"));
  EXPECT_FALSE(doc.RemoveKey(u"Smart", u"x"));
  EXPECT_TRUE(doc.RemoveKey(u"Smart", u"Vendor_Specific"));
  // The section has lost its only key but stays until it is removed by name.
  EXPECT_TRUE(doc.HasSection(u"Smart"));
  EXPECT_TRUE(doc.RemoveSection(u"Smart"));
  EXPECT_FALSE(doc.RemoveSection(u"Smart"));
  doc.SetValue(u"a", u"k", u"v");
  doc.Clear();
  EXPECT_TRUE(doc.sections().empty());
}

TEST(IniDocumentTest, SectionMerge) {
  IniSection source;
  source.SetValue(u"a", u"new");
  source.SetValue(u"b", u"new");
  struct Case {
    bool merge, overwrite;
    base::string16 a, b, c;
  } const cases[] = {
      {false, false, u"new", u"new", u""},
      {true, false, u"old", u"new", u"old"},
      {true, true, u"new", u"new", u"old"},
  };
  // Without merge the target's old contents are dropped, so c disappears. With merge, c stays and
  // b is added, and overwrite decides who wins for a. The target's "A" and the source's "a" are
  // the same key.
  for (const Case& c : cases) {
    IniSection target;
    target.SetValue(u"A", u"old");
    target.SetValue(u"c", u"old");
    target.Merge(source, c.merge, c.overwrite);
    EXPECT_EQ(c.a, target.GetValue(u"a"));
    EXPECT_EQ(c.b, target.GetValue(u"b"));
    EXPECT_EQ(c.c, target.GetValue(u"c"));
  }
  // Replacing a section with itself must not clear it before copying; both keys have to survive.
  source.Merge(source, false, false);
  EXPECT_EQ(2u, source.values().size());
}

TEST(IniParserTest, SerializeInOrder) {
  IniDocument doc;
  doc.SetValue(u"B", u"x", u"1");
  doc.SetValue(u"A", u"k", u"v");
  doc.RemoveKey(u"A", u"k");  // an empty section still has its header
  IniParser parser;
  parser.set_document(&doc);
  base::string16 out;
  parser.Serialize(&out);
  // Sections come out in name order, not in the order they were added: B was set first, yet A is
  // written first.
  EXPECT_EQ(u"[A]\r\n[B]\r\nx=1\r\n", out);

  // A '#' in a value is written as it stands, so reading it back cuts it.
  doc.SetValue(u"B", u"x", u"a#b");
  out.clear();
  parser.Serialize(&out);
  IniDocument reread;
  IniParser reader;
  reader.set_document(&reread);
  reader.ParseText(out);
  EXPECT_EQ(u"a", reread.GetValue(u"B", u"x"));
}

TEST(IniParserTest, LoadFiles) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath disk = dir.GetPath().Append("disk.dat");
  // The file begins with a UTF-8 byte order mark, which must not become part of the first line, or
  // [Smart] would not be seen as a header. The six bytes of the first value decode to two
  // characters.
  ASSERT_TRUE(base::WriteFile(
      disk, "\xEF\xBB\xBF[Smart]\r\nVENDOR_SPECIFIC=\xE5\x8E\x82\xE5\x95\x86\r\n"
            "\r\n05=Reallocated Sectors Count\r\n"));
  IniDocument doc;
  IniParser parser;
  parser.set_document(&doc);
  EXPECT_TRUE(parser.Load(disk));
  EXPECT_EQ(u"\u5382\u5546", doc.GetValue(u"Smart", u"vendor_specific"));
  EXPECT_EQ(u"Reallocated Sectors Count", doc.GetValue(u"Smart", u"05"));

  // The same file by its wide path.
  IniDocument again;
  // Pointing the parser at a second document leaves the first one intact, so the two results can
  // be compared.
  parser.set_document(&again);
  EXPECT_TRUE(parser.Load(disk.AsUTF16()));
  EXPECT_EQ(doc.sections(), again.sections());

  // Missing, not text, or no document: false and nothing stored.
  const base::FilePath binary = dir.GetPath().Append("bin.dat");
  // The byte 0xB0 cannot start a UTF-8 character, so the whole file is refused, including its
  // readable [Smart] line.
  ASSERT_TRUE(base::WriteFile(binary, "[Smart]\nx=\xB0\n"));
  const base::FilePath cases[] = {dir.GetPath().Append("missing.dat"), binary};
  for (const base::FilePath& path : cases) {
    IniDocument empty;
    parser.set_document(&empty);
    EXPECT_FALSE(parser.Load(path));
    EXPECT_TRUE(empty.sections().empty());
    EXPECT_EQ(u"", empty.GetSection(u"Smart").GetValue(u"x"));
  }
  IniParser detached;
  EXPECT_FALSE(detached.Load(disk));
}

}  // namespace
