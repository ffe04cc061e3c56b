// SPDX-License-Identifier: GPL-2.0-or-later
// Version-control commands run to their end, and their failures told.
#include "viewer/vc/vcrun.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/memfile.h"
#include "toolkit/uihooks.h"

namespace vcrun {

void alert_failed(const char *const argv[], std::string errors) {
  while (!errors.empty() && errors.back() == '\n') errors.pop_back();
  std::string msg = "Diff command failed!\n\n" + platform::command_line(argv);
  if (!errors.empty()) msg += "\n\n" + errors;
  uihooks.alert(msg.c_str());
}

std::vector<const char *> Command::args() const {
  std::vector<const char *> v;
  for (const std::string &a : argv) v.push_back(a.c_str());
  v.push_back(0);
  return v;
}

bool start(const Command &c, platform::Reader *r) {
  if (platform::spawn_reader(c.args().data(), c.setup, r)) return true;
  alert_failed(c.args().data(), "");
  return false;
}

void read_all(platform::Reader *r, std::string *out) {
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, r->out)) > 0) out->append(buf, n);
}

namespace {

bool accepted(const Command &c, int status) {
  return c.accept < 0 || (status >= 0 && status <= c.accept);
}

} // namespace

bool finish(const Command &c, platform::Reader *r) {
  std::string errors;
  int status = platform::finish_reader(r, &errors);
  if (accepted(c, status)) return true;
  alert_failed(c.args().data(), errors);
  return false;
}

bool capture(const Command &c, std::string *out) {
  platform::Reader r;
  if (!start(c, &r)) return false;
  read_all(&r, out);
  return finish(c, &r);
}

// Each child only waits for its own output to be read, so reading them
// one after another while they all run cannot stall.
bool capture_all(const std::vector<Command> &cmds, std::vector<std::string> *outs) {
  std::vector<platform::Reader> readers(cmds.size());
  size_t started = 0;
  while (started < cmds.size() &&
         platform::spawn_reader(cmds[started].args().data(), cmds[started].setup,
                                &readers[started]))
    started++;
  bool ok = started == cmds.size();
  if (!ok) alert_failed(cmds[started].args().data(), "");
  outs->assign(cmds.size(), std::string());
  for (size_t i = 0; i < started; i++) {
    if (ok) read_all(&readers[i], &(*outs)[i]);
    std::string errors;
    int status = platform::finish_reader(&readers[i], &errors);
    if (ok && !accepted(cmds[i], status)) {
      alert_failed(cmds[i].args().data(), errors);
      ok = false;
    }
  }
  return ok;
}

bool ask(const Command &c, std::string *out) {
  platform::Reader r;
  if (!platform::spawn_reader(c.args().data(), c.setup, &r)) return false;
  read_all(&r, out);
  return accepted(c, platform::finish_reader(&r));
}

bool capture_fed(Command c, const std::string &input, std::string *out) {
  int fd = platform::memory_file(input);
  if (fd < 0) {
    alert_failed(c.args().data(), strerror(errno));
    return false;
  }
  c.setup.in = fd;
  bool ok = capture(c, out);
  close(fd);
  return ok;
}

} // namespace vcrun
