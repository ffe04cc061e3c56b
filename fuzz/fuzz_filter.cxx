// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the filter parser.  The input is the filter text; the
// patterns it yields are checked against a plain tokenizer.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_common.h"
#include "search/searchfilter.h"

namespace {

bool separator(char c) { return c == ' ' || c == ',' || c == ';'; }

// Tokens of text, split into inclusions and exclusions (without the '-').
void tokens(const std::string &text, std::vector<std::string> &in, std::vector<std::string> &out) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) i++;
    if (i == text.size()) break;
    size_t j = i;
    while (j < text.size() && !separator(text[j])) j++;
    if (text[i] == '-') out.push_back(text.substr(i + 1, j - i - 1));
    else in.push_back(text.substr(i, j - i));
    i = j;
  }
}

// The first 1023 patterns of a kind are counted; each lies inside the copy.
void check_list(const SearchFilter &f, char *const *ary, int count,
                const std::vector<std::string> &want, size_t copylen) {
  size_t n = want.size() < 1023 ? want.size() : 1023;
  FUZZ_CHECK((size_t)count == n, count);
  for (int k = 0; k < count; k++) {
    FUZZ_CHECK(ary[k] >= f.filter && ary[k] <= f.filter + copylen, k);
    FUZZ_CHECK(want[k] == ary[k], k);
  }
}

void parse_and_check(SearchFilter &f, const std::string &text) {
  f.parsefilter(text.c_str());
  std::vector<std::string> in, out;
  tokens(text, in, out);
  check_list(f, f.filterAry, f.filterCount, in, text.size());
  check_list(f, f.filterOAry, f.filterOCount, out, text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string all(reinterpret_cast<const char *>(data), size);
  std::string text = all.substr(0, all.find('\0'));
  SearchFilter f;
  parse_and_check(f, text);
  // A second parse replaces the first copy and starts from empty lists.
  parse_and_check(f, text.substr(text.size() / 2));
  return 0;
}
