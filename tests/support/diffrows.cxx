// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for the rows of a comparison.
#include "support/diffrows.h"

namespace diffrows {

namespace {
std::string side(const char *raw, const char *text) {
  if (!raw != !text) return "!";
  if (!raw) return "~";
  std::string s;
  for (const char *p = raw; *p; p++) s += *p == '\n' ? std::string("$") : std::string(1, *p);
  return s;
}
}

std::string row(const DiffLine *l) {
  std::string s = side(l->left_raw, l->left_text) + "|" + side(l->right_raw, l->right_text);
  return l->changed ? s + "|*" : s;
}

std::vector<std::string> rows(const DiffModel &rows) {
  std::vector<std::string> out;
  for (int i = 0; i < rows.num_lines(); i++) out.push_back(row(rows.line(i)));
  return out;
}

std::string numbered(int from, int to, int changed) {
  std::string s;
  for (int i = from; i <= to; i++) s += (i == changed ? "changed " : "line ") + std::to_string(i) + "\n";
  return s;
}

FILE *memory(const std::string &text) {
  if (text.empty()) return fopen("/dev/null", "r");
  // One byte more than the text: a full buffer would lose its last byte
  // to the terminator that a writing stream keeps.
  FILE *f = fmemopen(0, text.size() + 1, "w+");
  if (!f) return 0;
  fwrite(text.data(), 1, text.size(), f);
  rewind(f);
  return f;
}

} // namespace diffrows
