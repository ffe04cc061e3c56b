// SPDX-License-Identifier: GPL-2.0-or-later
// diff's white space against the real diff, byte by byte and for the
// multibyte spaces of UTF-8, in each locale at hand; the white-space-free
// key made beside the content hash; and the pairs that the keys decide
// where diff ignores white space, and those they leave to diff.
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/hashreader.h"
#include "platform/samebytes.h"
#include "platform/whitespace.h"
#include "support/scratch.h"

namespace {

using platform::WhiteSpace;

// The locales diff may run in here: C, and the UTF-8 ones installed.
std::vector<std::string> locales() {
  std::vector<std::string> out = {"C"};
  for (const char *name : {"C.UTF-8", "it_IT.UTF-8"}) {
    locale_t l = newlocale(LC_ALL_MASK, name, (locale_t)0);
    if (l) out.push_back(name);
    if (l) freelocale(l);
  }
  return out;
}

// Whether the real diff, in locale, takes x and y for the same under -w.
bool same_under_w(const std::string &dir, const std::string &x, const std::string &y,
                  const std::string &locale) {
  scratch::write(dir + "/x", x);
  scratch::write(dir + "/y", y);
  int status = scratch::run({"/usr/bin/env", "LC_ALL=" + locale, "diff", "-q",
                             "--ignore-all-space", "--", dir + "/x", dir + "/y"});
  EXPECT_NE(status, 2);
  return status == 0;
}

std::string stripped(const std::string &s) {
  std::string out(s.size(), '\0');
  out.resize(platform::strip_white(platform::diff_white_space(), s.data(), s.size(), &out[0]));
  return out;
}

// Every byte that diff ignores inside a line under --ignore-all-space (the
// widest of its options) is white space to the key, and no other is; a
// UTF-8 space is never one to diff, and the key keeps it whenever diff does.
TEST(WhiteSpace, TheBytesDiffIgnoresInEveryLocaleAtHand) {
  std::string dir = scratch::make_dir();
  const WhiteSpace &ws = platform::diff_white_space();
  EXPECT_TRUE(ws.is[(unsigned char)'\n']);
  for (const std::string &locale : locales()) {
    for (int b = 0; b < 256; b++) {
      if (b == '\n') continue;
      std::string line = std::string("a") + (char)b + "b\n";
      EXPECT_EQ(ws.is[b], same_under_w(dir, line, "ab\n", locale)) << locale << " byte " << b;
    }
    for (const char *space : {"\xc2\xa0", "\xc2\x85", "\xe2\x80\x80", "\xe2\x80\xa8", "\xe3\x80\x80"}) {
      std::string line = std::string("a") + space + "b\n";
      if (same_under_w(dir, line, "ab\n", locale))
        EXPECT_EQ(stripped(line), stripped("ab\n")) << locale;
      else
        EXPECT_NE(stripped(line), stripped("ab\n")) << locale;
    }
  }
  scratch::remove_tree(dir);
}

// One read makes both: the content hash as without the key, and a key
// that white space anywhere, across the reader's blocks too, leaves as it is.
TEST(WhiteSpace, TheKeyIsMadeBesideTheContentHashInOneRead) {
  std::string dir = scratch::make_dir();
  const WhiteSpace &ws = platform::diff_white_space();
  std::string text(300 * 1024, 'x');
  std::string spaced = text;
  for (size_t at : {0ul, 1000ul, 128 * 1024ul - 1, 128 * 1024ul, 200000ul}) spaced.insert(at, " \t\r\n\v\f");
  struct Case {
    std::string a, b;
    bool same_key;
  } cases[] = {{text, spaced, true}, {"a b\n", "ab", true}, {"ab\n", "ac\n", false},
               {"", "  \n\n", true}, {std::string("a\0 b", 4), std::string("a\0b", 3), true}};
  for (const Case &c : cases) {
    platform::Hash128 h[2], alone[2], key[2];
    const std::string *texts[2] = {&c.a, &c.b};
    for (int i = 0; i < 2; i++) {
      std::string path = dir + "/" + std::to_string(i);
      scratch::write(path, *texts[i]);
      long long size = (long long)texts[i]->size();
      ASSERT_EQ(platform::hash_file(path.c_str(), size, &h[i], 0, &ws, &key[i]), platform::HASH_READ);
      ASSERT_EQ(platform::hash_file(path.c_str(), size, &alone[i]), platform::HASH_READ);
      EXPECT_TRUE(h[i] == alone[i]);
    }
    EXPECT_EQ(key[0] == key[1], c.same_key) << c.a.size() << " " << c.b.size();
  }
  scratch::remove_tree(dir);
}

// Pairs where diff ignores white space: equal bytes are the same, a change
// beyond white space differs, and only what differs in white space alone
// (a binary pair too, which diff compares byte by byte) is left to diff;
// by path, and as the walk saw them, where a file no longer of its size
// is told apart.  Without white space, the plain comparison.
TEST(WhiteSpace, PairsTheKeysDecideAndThoseLeftToDiff) {
  std::string dir = scratch::make_dir(), a = dir + "/a", b = dir + "/b";
  const WhiteSpace *ws = &platform::diff_white_space();
  struct Case {
    std::string a, b;
    platform::Bytes bytes;
    platform::Seen seen;
  } cases[] = {
      {"a b\n", "a b\n", platform::BYTES_SAME, platform::SEEN_SAME},
      {"a b\n", "a\tb\n", platform::BYTES_UNKNOWN, platform::SEEN_ALIKE},
      {"a b\n", "a  b\r\n", platform::BYTES_UNKNOWN, platform::SEEN_ALIKE},
      {"ab\n", "ac\n", platform::BYTES_DIFFER, platform::SEEN_DIFFER},
      {"ab\n", "a c\n\n", platform::BYTES_DIFFER, platform::SEEN_DIFFER},
      {std::string("a\0 b", 4), std::string("a\0b", 3), platform::BYTES_UNKNOWN,
       platform::SEEN_ALIKE},
      {"", "\n", platform::BYTES_UNKNOWN, platform::SEEN_ALIKE},
  };
  for (const Case &c : cases) {
    scratch::write(a, c.a);
    scratch::write(b, c.b);
    long long sa = (long long)c.a.size(), sb = (long long)c.b.size();
    int err;
    EXPECT_EQ(platform::compare_bytes_blank_free(a.c_str(), b.c_str(), ws), c.bytes) << c.b;
    EXPECT_EQ(platform::compare_seen_blank_free(a.c_str(), sa, b.c_str(), sb, ws, &err), c.seen)
        << c.b;
    EXPECT_EQ(platform::compare_bytes_blank_free(a.c_str(), b.c_str(), 0),
              c.a == c.b ? platform::BYTES_SAME : platform::BYTES_DIFFER) << c.b;
    EXPECT_EQ(platform::compare_seen_blank_free(a.c_str(), sa, b.c_str(), sa, ws, &err),
              sa == sb ? c.seen : platform::SEEN_CHANGED_B) << c.b;
    EXPECT_EQ(platform::compare_seen_blank_free(a.c_str(), sb, b.c_str(), sb, ws, &err),
              sa == sb ? c.seen : platform::SEEN_CHANGED_A) << c.b;
  }
  scratch::remove_tree(dir);
}

}  // namespace
