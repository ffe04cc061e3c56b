// Helper processes for quiet children.  A helper is a fork of this process
// that keeps only its socket, reads one argument vector per message, starts
// it with spawn_quiet, waits for it and answers with the outcome.
#include "platform/quietpool.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"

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

// The life of a helper: never returns, never runs exit handlers.
[[noreturn]] void helper_main(int fd) {
  close_all_but(fd);
  signal(SIGPIPE, SIG_DFL);
  std::vector<char> msg;
  std::vector<const char *> argv;
  while (receive(fd, &msg)) {
    argv.clear();
    for (size_t i = 0; i < msg.size(); i += strlen(&msg[i]) + 1) argv.push_back(&msg[i]);
    argv.push_back(0);
    Result r{0, 0};
    pid_t pid = msg.back() == '\0' ? spawn_quiet(argv.data()) : (errno = EINVAL, -1);
    if (pid < 0) {
      r.status = QuietPool::NOT_STARTED;
      r.err = errno;
    } else {
      r.status = wait_exit(pid);
    }
    if (!send_all(fd, &r, sizeof r)) break;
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

QuietPool::QuietPool(int width) : slots_(width < 1 ? 1 : width, Slot{-1, -1, false}), running_(0) {}

QuietPool::~QuietPool() { stop(); }

bool QuietPool::make_helper(Slot *slot) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) < 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (pid == 0) helper_main(sv[1]);
  close(sv[1]);
  slot->pid = pid;
  slot->fd = sv[0];
  return true;
}

void QuietPool::end_helper(Slot *slot) {
  if (slot->pid < 0) return;
  close(slot->fd);  // the helper sees the end of its stream and leaves
  wait_exit(slot->pid);
  slot->pid = -1;
  slot->fd = -1;
}

int QuietPool::start(const char *const argv[]) {
  for (size_t i = 0; i < slots_.size(); i++) {
    Slot &s = slots_[i];
    if (s.busy) continue;
    if (s.pid < 0 && !make_helper(&s)) return -1;
    std::string msg;
    for (int a = 0; argv[a]; a++) msg.append(argv[a], strlen(argv[a]) + 1);
    if (!send_all(s.fd, msg.data(), msg.size())) {
      end_helper(&s);  // it died; the next start makes a new one
      return -1;
    }
    s.busy = true;
    running_++;
    return (int)i;
  }
  return -1;
}

bool QuietPool::read_result(Slot *slot, int *status, int *err) {
  Result r;
  ssize_t n;
  do n = recv(slot->fd, &r, sizeof r, 0);
  while (n < 0 && errno == EINTR);
  if (n != (ssize_t)sizeof r) return false;
  *status = r.status;
  *err = r.err;
  return true;
}

int QuietPool::wait_one(int *status, int *err) {
  if (!running_) return -1;
  std::vector<pollfd> fds;
  std::vector<int> which;
  for (size_t i = 0; i < slots_.size(); i++)
    if (slots_[i].busy) {
      fds.push_back(pollfd{slots_[i].fd, POLLIN, 0});
      which.push_back((int)i);
    }
  while (poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {}
  for (size_t k = 0; k < fds.size(); k++) {
    if (!fds[k].revents) continue;
    Slot &s = slots_[which[k]];
    s.busy = false;
    running_--;
    *err = 0;
    if (!read_result(&s, status, err)) {
      *status = -1;  // the helper died with its child: an outcome unknown
      end_helper(&s);
    }
    return which[k];
  }
  return -1;
}

void QuietPool::stop() {
  int status, err;
  while (running_ && wait_one(&status, &err) >= 0) {}
  for (Slot &s : slots_) end_helper(&s);
}

} // namespace platform
