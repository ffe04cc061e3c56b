// SPDX-License-Identifier: GPL-2.0-or-later
// The content keys of a search: a look at each file, the hashing of the
// files whose size occurs in a pair, the confirmation of equal keys by
// bytes, and where diff ignores white space the split of equal
// white-space-free keys by diff, each step side by side over the
// processors.
#include "search/contentkeys.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "platform/samebytes.h"
#include "platform/sidebyside.h"
#include "search/classsplit.h"
#include "search/diffcommand.h"
#include "search/diffoptions.h"

bool contentkeysCollide = false;
void (*contentkeysBeforeReading)() = 0;

namespace {

// How often poll is asked while the threads work: it lets events run when
// it is time to, so it is asked often.
const int POLL_MS = 20;

} // namespace

std::string changed_reason(const std::string &path) {
  return path + ": cambiato durante la ricerca";
}

ContentKeys::ContentKeys(const std::vector<std::string> &options)
  : options_(options), blanks_(ignored_white_space(options)),
    splits_(blanks_ && diff_alike_is_equivalence(options)) {}

int ContentKeys::add(const std::string &path, int side) {
  files_.emplace_back();
  files_.back().path = path;
  files_.back().side = side != 0;
  return (int)files_.size() - 1;
}

// Opened without blocking, so that what became a FIFO is not waited for;
// a FIFO or a device seen by stat is never opened at all.
void ContentKeys::look_at(File &f) {
  struct stat st;
  if (stat(f.path.c_str(), &st) != 0) {
    f.kind = K_MISSING;
  } else if (S_ISDIR(st.st_mode)) {
    f.kind = K_DIR;
  } else if (!S_ISREG(st.st_mode)) {
    f.kind = K_OTHER;
  } else {
    int fd = open(f.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    f.kind = fd < 0 ? K_UNREADABLE : K_REGULAR;
    if (fd >= 0) close(fd);
    f.size = st.st_size;
  }
}

// poll, which also tells the threads under way to stop when it says so.
bool ContentKeys::going(const std::function<bool()> &poll) {
  if (!poll()) stop_ = true;
  return !stop_;
}

bool ContentKeys::look(int width, const std::function<bool()> &poll) {
  return platform::side_by_side(
      files_.size(), width, [this](size_t i) { look_at(files_[i]); },
      [&] { return going(poll); }, POLL_MS);
}

void ContentKeys::want_alike(const std::vector<int> &firsts, const std::vector<int> &seconds,
                             bool nonempty) {
  auto counts = [&](const File &f) { return comparable(f) && (!nonempty || f.size > 0); };
  std::vector<long long> sizes[2];
  const std::vector<int> *lists[2] = {&firsts, &seconds};
  for (int side = 0; side < 2; side++) {
    for (int f : *lists[side])
      if (counts(files_[f])) sizes[side].push_back(files_[f].size);
    std::sort(sizes[side].begin(), sizes[side].end());
  }
  for (int side = 0; side < 2; side++)
    for (int f : *lists[side]) {
      const std::vector<long long> &other = sizes[1 - side];
      File &file = files_[f];
      if (counts(file) && std::binary_search(other.begin(), other.end(), file.size))
        file.wanted = true;
    }
}

void ContentKeys::want_all(const std::vector<int> &firsts, const std::vector<int> &seconds,
                           int group) {
  for (const std::vector<int> *list : {&firsts, &seconds})
    for (int f : *list)
      if (comparable(files_[f])) {
        files_[f].wanted = true;
        files_[f].group = group;
      }
}

void ContentKeys::read_one(File &f) {
  switch (platform::hash_file(f.path.c_str(), f.size, &f.hash, &stop_, blanks_, &f.blank_free)) {
  case platform::HASH_READ: f.state = READ; break;
  case platform::HASH_CHANGED: f.state = READ_CHANGED; break;
  case platform::HASH_FAILED: f.state = READ_FAILED; break;
  }
  if (contentkeysCollide) f.hash = platform::Hash128{0, 0};
}

bool ContentKeys::key(int width, const std::function<bool()> &poll) {
  std::vector<int> wanted;
  for (size_t i = 0; i < files_.size(); i++)
    if (files_[i].wanted && files_[i].state == NOT_READ) wanted.push_back((int)i);
  if (contentkeysBeforeReading) contentkeysBeforeReading();
  bool read = platform::side_by_side(
      wanted.size(), width, [&](size_t i) { read_one(files_[wanted[i]]); },
      [&] { return going(poll); }, POLL_MS);
  read_ += (long)wanted.size();
  return read && !stop_ && confirm(width, poll) && (!splits_ || split(width, poll));
}

namespace {

// A member of a class against its first: the same bytes, other bytes, or
// not known (one of the two could not be opened or read just then: no
// descriptor left, no permission, or it vanished).
enum Check : unsigned char { UNCHECKED, CONFIRMED, REFUTED, UNKNOWN };

Check check_of(platform::Bytes b) {
  return b == platform::BYTES_SAME ? CONFIRMED : b == platform::BYTES_DIFFER ? REFUTED : UNKNOWN;
}

} // namespace

// Classes of equal keys in order of size and hash, the members of each in
// the order they were added; each member of a class that holds files of
// both sides is compared with the class's first.
bool ContentKeys::confirm(int width, const std::function<bool()> &poll) {
  std::vector<int> order;
  for (size_t i = 0; i < files_.size(); i++)
    if (files_[i].state == READ) {
      files_[i].same_as = (int)i;
      order.push_back((int)i);
    }
  auto key_of = [this](int i) {
    const File &f = files_[i];
    return std::make_tuple(f.size, f.hash.low, f.hash.high, i);
  };
  std::sort(order.begin(), order.end(), [&](int x, int y) { return key_of(x) < key_of(y); });
  std::vector<std::pair<int, int> > checks;  // member, first of its class
  std::vector<std::pair<size_t, size_t> > classes;  // [begin, end) in order
  for (size_t begin = 0, end; begin < order.size(); begin = end) {
    const File &first = files_[order[begin]];
    bool sides[2] = {false, false};
    for (end = begin; end < order.size() && files_[order[end]].size == first.size &&
                      files_[order[end]].hash == first.hash;
         end++)
      sides[files_[order[end]].side] = true;
    if (!sides[0] || !sides[1]) continue;  // no pair within: nothing to confirm
    classes.emplace_back(begin, end);
    for (size_t m = begin + 1; m < end; m++) checks.emplace_back(order[m], order[begin]);
  }
  std::vector<Check> outcome(checks.size(), UNCHECKED);
  bool compared = platform::side_by_side(
      checks.size(), width,
      [&](size_t i) {
        const char *member = files_[checks[i].first].path.c_str();
        outcome[i] = check_of(
            platform::compare_bytes(member, files_[checks[i].second].path.c_str(), &stop_));
      },
      [&] { return going(poll); }, POLL_MS);
  if (!compared || stop_) return false;
  std::vector<int> refuted;
  size_t c = 0;
  for (const auto &cls : classes) {
    refuted.clear();
    for (size_t m = cls.first + 1; m < cls.second; m++, c++) {
      File &f = files_[checks[c].first];
      if (outcome[c] == CONFIRMED) f.same_as = checks[c].second;
      else if (outcome[c] == REFUTED) refuted.push_back(checks[c].first);
      else f.same_as = UNSURE;
    }
    settle_unconfirmed(refuted);
  }
  return true;
}

// Members whose key matched the first's but not its bytes: each is the
// same as an earlier one of them whose bytes it holds, or a class of its
// own once every earlier one is known to differ.
void ContentKeys::settle_unconfirmed(const std::vector<int> &members) {
  std::vector<int> firsts;
  for (int m : members) {
    File &f = files_[m];
    for (int r : firsts) {
      Check c = check_of(platform::compare_bytes(f.path.c_str(), files_[r].path.c_str()));
      if (c == REFUTED) continue;
      f.same_as = c == CONFIRMED ? r : UNSURE;
      break;
    }
    if (f.same_as == m) firsts.push_back(m);
  }
}

// The classes of equal white-space-free keys within each group that hold
// files of both sides and more than one kind of bytes: into *classes the
// first file of each of its bytes, in the order the files were added, and
// into *members every file of it.  A file whose bytes are UNSURE takes no
// part: its pairs with equal keys go to diff one by one.
void ContentKeys::classes_to_split(std::vector<std::vector<int> > *classes,
                                   std::vector<std::vector<int> > *members) const {
  std::vector<int> order;
  for (size_t i = 0; i < files_.size(); i++)
    if (files_[i].state == READ && files_[i].group >= 0 && files_[i].same_as >= 0)
      order.push_back((int)i);
  auto key_of = [this](int i) {
    const File &f = files_[i];
    return std::make_tuple(f.group, f.blank_free.low, f.blank_free.high, f.same_as, i);
  };
  std::sort(order.begin(), order.end(), [&](int x, int y) { return key_of(x) < key_of(y); });
  for (size_t begin = 0, end; begin < order.size(); begin = end) {
    const File &head = files_[order[begin]];
    bool sides[2] = {false, false};
    std::vector<int> firsts;
    for (end = begin; end < order.size() && files_[order[end]].group == head.group &&
                      files_[order[end]].blank_free == head.blank_free;
         end++) {
      const File &f = files_[order[end]];
      sides[f.side] = true;
      if (firsts.empty() || firsts.back() != f.same_as) firsts.push_back(f.same_as);
    }
    if (!sides[0] || !sides[1] || firsts.size() < 2) continue;  // no pair for diff within
    std::sort(firsts.begin(), firsts.end());
    classes->push_back(firsts);
    members->emplace_back(order.begin() + begin, order.begin() + end);
  }
}

// Each class to split, by diff; every file of it then knows the first of
// those diff found alike to its bytes.
bool ContentKeys::split(int width, const std::function<bool()> &poll) {
  std::vector<std::vector<int> > classes, members, first_of;
  classes_to_split(&classes, &members);
  auto path = [this](int f) -> const std::string & { return files_[f].path; };
  if (!split_classes(classes, path, options_, width, poll, &first_of)) return false;
  for (size_t c = 0; c < classes.size(); c++)
    for (int f : members[c]) {
      size_t m = std::lower_bound(classes[c].begin(), classes[c].end(), files_[f].same_as) -
                 classes[c].begin();
      files_[f].alike_as = first_of[c][m];
    }
  return true;
}

// Two files read whole by their bytes: the same, other, or not known.
ContentKeys::Outcome ContentKeys::by_bytes(const File &fa, const File &fb) const {
  if (fa.size != fb.size) return DIFFER;
  if (fa.same_as != UNSURE && fb.same_as != UNSURE) return fa.same_as == fb.same_as ? SAME : DIFFER;
  // Equal keys whose bytes could not be confirmed prove nothing; other
  // keys are other bytes.
  return fa.hash == fb.hash ? ASK_DIFF : DIFFER;
}

// Where diff ignores white space, bytes that differ are other files only
// when the white-space-free keys differ too, or diff split them apart.
ContentKeys::Outcome ContentKeys::decide(int a, int b) const {
  const File &fa = files_[a], &fb = files_[b];
  if (fa.kind == K_OTHER || fb.kind == K_OTHER) return OTHER;
  if (!comparable(fa) || !comparable(fb)) return ASK_DIFF;
  if (!blanks_ && fa.size != fb.size) return DIFFER;  // not read
  if (fa.state == READ_CHANGED || fb.state == READ_CHANGED) return CHANGED;
  if (fa.state != READ || fb.state != READ) return ASK_DIFF;
  Outcome bytes = by_bytes(fa, fb);
  if (bytes != DIFFER || !blanks_) return bytes;
  if (!(fa.blank_free == fb.blank_free)) return DIFFER;
  if (fa.alike_as < 0 || fb.alike_as < 0) return ASK_DIFF;
  return fa.alike_as == fb.alike_as ? SAME : DIFFER;
}
