// SPDX-License-Identifier: GPL-2.0-or-later
// Helper processes for quiet children.  A helper is a fork of this process
// that keeps only its socket, reads one request per message (a tag, for a
// comparison first the two files, then the argument vector), starts the
// child with spawn_quiet unless the files are two regular files (decided by
// their bytes), waits for it and answers with the outcome.
#include "platform/quietpool.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/process.h"
#include "platform/samebytes.h"
#include "platform/whitespace.h"

namespace platform {

namespace {

struct Result {
  int32_t status;
  int32_t err;
};

// Closes every descriptor from 3 on except keep.
void close_all_but(int keep) {
  if (keep > 3) close_range(3, keep - 1, 0);
  close_range(keep + 1, ~0U, 0);
}

// Receives one whole message into buf; false at the end of the stream.
bool receive(int fd, std::vector<char> *buf) {
  for (;;) {
    ssize_t n = recv(fd, 0, 0, MSG_PEEK | MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf->resize(n);
    n = recv(fd, buf->data(), buf->size(), 0);
    if (n < 0 && errno == EINTR) continue;
    return n == (ssize_t)buf->size();
  }
}

bool send_all(int fd, const void *data, size_t len) {
  for (;;) {
    ssize_t n = send(fd, data, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n == (ssize_t)len;
  }
}

// Request tags: run argv as it is, or compare the two files first, by
// their bytes or beyond diff's white space too.
const char TAG_RUN = 'r', TAG_SAME = 's', TAG_BLANK_FREE = 'w';

// The outcome of one request split into its strings, and what its child
// wrote to standard error; the last string of a well-formed request ends
// the message.
Result answer(const std::vector<char> &msg, std::vector<const char *> *parts,
              std::string *errors) {
  parts->clear();
  errors->clear();
  if (msg.back() != '\0') return Result{QuietPool::NOT_STARTED, EINVAL};
  for (size_t i = 0; i < msg.size(); i += strlen(&msg[i]) + 1) parts->push_back(&msg[i]);
  char tag = (*parts)[0][0];
  size_t first = tag == TAG_SAME || tag == TAG_BLANK_FREE ? 3 : 1;
  if (parts->size() <= first) return Result{QuietPool::NOT_STARTED, EINVAL};
  if (first == 3) {  // two readable regular files are decided by their bytes
    const char *a = (*parts)[1], *b = (*parts)[2];
    Bytes bytes = compare_bytes_blank_free(a, b, tag == TAG_SAME ? 0 : &diff_white_space());
    if (bytes != BYTES_UNKNOWN) return Result{bytes == BYTES_SAME ? 0 : 1, 0};  // specials too
  }
  parts->push_back(0);
  int status;
  if (!run_quiet(parts->data() + first, &status, errors)) return Result{QuietPool::NOT_STARTED, errno};
  return Result{status, 0};
}

// The life of a helper: never returns, never runs exit handlers, ends
// with parent.  Each answer is one message: the outcome, then the child's
// error text, which run_quiet keeps short enough for one.
[[noreturn]] void helper_main(int fd, pid_t parent) {
  end_with_parent(parent);
  close_all_but(fd);
  signal(SIGPIPE, SIG_DFL);
  std::vector<char> msg;
  std::vector<const char *> parts;
  std::string errors;
  while (receive(fd, &msg)) {
    Result r = answer(msg, &parts, &errors);
    std::string reply(reinterpret_cast<const char *>(&r), sizeof r);
    reply += errors;
    if (!send_all(fd, reply.data(), reply.size())) break;
  }
  _exit(0);
}

} // namespace

int online_processors() {
  static int count = 0;  // read once: the system answers from a file
  if (!count) {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    count = n < 1 ? 1 : (int)n;
  }
  return count;
}

int worker_count() { return std::min(online_processors(), 16); }

QuietPool::QuietPool(int width)
    : slots_(width < 1 ? 1 : width, Slot{-1, -1, 0, {0}}), width_((int)slots_.size()),
      running_(0), helpers_(0), next_id_(0) {
  diff_white_space();  // made here, not in a helper: they are forks of a process with threads
}

QuietPool::~QuietPool() { stop(); }

int QuietPool::busy() const {
  int n = 0;
  for (const Slot &s : slots_) n += s.queued > 0;
  return n;
}

bool QuietPool::make_helper(Slot *slot) {
  if (int fault = start_fault ? start_fault() : 0) {
    errno = fault;
    return false;
  }
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) < 0) return false;
  pid_t parent = getpid(), pid = fork();
  if (pid < 0) {
    int saved = errno;
    close(sv[0]);
    close(sv[1]);
    errno = saved;
    return false;
  }
  if (pid == 0) helper_main(sv[1], parent);
  close(sv[1]);
  slot->pid = pid;
  slot->fd = sv[0];
  helpers_++;
  return true;
}

void QuietPool::end_helper(Slot *slot) {
  if (slot->pid < 0) return;
  close(slot->fd);  // the helper sees the end of its stream and leaves
  wait_exit(slot->pid);
  slot->pid = -1;
  slot->fd = -1;
  helpers_--;
}

// The slot for the next request: an idle helper, else a new one while
// fewer than width_ are there, else a busy one with room; -1 with errno set
// when there is none.
int QuietPool::pick_slot() {
  if (!has_room()) {
    errno = EBUSY;
    return -1;
  }
  int empty = -1, room = -1;
  for (size_t i = 0; i < slots_.size(); i++) {
    const Slot &s = slots_[i];
    if (s.pid < 0) {
      if (empty < 0) empty = (int)i;
    } else if (s.queued == 0) {
      return (int)i;
    } else if (s.queued < DEPTH && (room < 0 || s.queued < slots_[room].queued)) {
      room = (int)i;
    }
  }
  if (empty >= 0 && helpers_ < width_) {
    if (make_helper(&slots_[empty])) return empty;
    if (helpers_ == 0) return -1;
    width_ = helpers_;  // go on with the helpers there are
  }
  if (room < 0) errno = EBUSY;
  return room;
}

long QuietPool::start(const char *const argv[], const char *same_a, const char *same_b,
                      bool blank_free) {
  int i = pick_slot();
  if (i < 0) return -1;
  Slot &s = slots_[i];
  std::string msg(1, !same_a || !same_b ? TAG_RUN : blank_free ? TAG_BLANK_FREE : TAG_SAME);
  msg += '\0';
  if (same_a && same_b) {
    msg.append(same_a, strlen(same_a) + 1);
    msg.append(same_b, strlen(same_b) + 1);
  }
  for (int a = 0; argv[a]; a++) msg.append(argv[a], strlen(argv[a]) + 1);
  if (!send_all(s.fd, msg.data(), msg.size())) {
    if (s.queued == 0) end_helper(&s);  // it died; wait_one finds one that held requests
    errno = EAGAIN;
    return -1;
  }
  s.ids[s.queued++] = next_id_;
  running_++;
  return next_id_++;
}

void QuietPool::narrow(int width) {
  width_ = std::max(1, std::min(width, (int)slots_.size()));
  for (Slot &s : slots_)
    if (s.queued == 0 && helpers_ > width_) end_helper(&s);
}

bool QuietPool::read_result(Slot *slot, int *status, int *err, std::string *errors) {
  if (!receive(slot->fd, &reply_) || reply_.size() < sizeof(Result)) return false;
  Result r;
  memcpy(&r, reply_.data(), sizeof r);
  *status = r.status;
  *err = r.err;
  if (errors) errors->assign(reply_.data() + sizeof r, reply_.size() - sizeof r);
  return true;
}

long QuietPool::wait_one(int *status, int *err, std::string *errors, int timeout_ms, int also) {
  if (errors) errors->clear();
  if (!running_) return -1;
  if (!unstarted_.empty()) {
    long id = unstarted_.back();
    unstarted_.pop_back();
    running_--;
    *status = NOT_STARTED;
    *err = EAGAIN;
    return id;
  }
  polled_.clear();
  for (const Slot &s : slots_)
    if (s.queued > 0) polled_.push_back(pollfd{s.fd, POLLIN, 0});
  if (also >= 0) polled_.push_back(pollfd{also, POLLIN, 0});
  int ready;
  while ((ready = poll(polled_.data(), polled_.size(), timeout_ms)) < 0 && errno == EINTR) {}
  if (ready <= 0) return -1;  // nothing ended in time
  for (const pollfd &p : polled_) {
    if (!p.revents || p.fd == also) continue;
    int i = 0;
    while (slots_[i].fd != p.fd) i++;
    Slot &s = slots_[i];
    long id = s.ids[0];
    std::copy(s.ids + 1, s.ids + s.queued, s.ids);
    s.queued--;
    running_--;
    *err = 0;
    if (!read_result(&s, status, err, errors)) {
      *status = -1;  // the helper died with its child: an outcome unknown
      unstarted_.insert(unstarted_.end(), s.ids, s.ids + s.queued);  // never begun
      s.queued = 0;
      end_helper(&s);
    } else if (s.queued == 0 && helpers_ > width_) {
      end_helper(&s);  // narrowed while it ran
    }
    return id;
  }
  return -1;
}

void QuietPool::stop() {
  int status, err;
  while (running_ && wait_one(&status, &err) >= 0) {}
  for (Slot &s : slots_) end_helper(&s);
}

// A helper ends on SIGTERM, and kills the child it runs with its group
// (end_with_parent); one that reads two files has no child.
void QuietPool::abandon() {
  for (Slot &s : slots_) {
    if (s.pid >= 0) kill(s.pid, SIGTERM);
    end_helper(&s);
    s.queued = 0;
  }
  running_ = 0;
  unstarted_.clear();
}

} // namespace platform
